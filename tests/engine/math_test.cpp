// Matrices, combine modes, frame hierarchies, frustum test.
#include "engine_fixture.h"

#include <cmath>

// Checks the matrix calls on plain RwMatrix values, then frames and cameras on an engine started
// with the recording backend. A matrix is read as rows: right, up and at are where the x, y and z
// axes end up, and pos is the offset added last. The frame tests build on the same combine modes,
// passing transforms from parent to child and on into a camera's view. Values are compared to
// within 1e-5.
static void ExpectV3(const RwV3d& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

TEST(Matrix, RotationFollowsTheRightHandRule)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwV3d z = {0, 0, 2};  // not unit: the engine normalises the axis
    RwMatrixRotate(&m, &z, 90.0f, rwCOMBINEREPLACE);
    ExpectV3(m.right, 0, 1, 0, "x goes to y");
    ExpectV3(m.up, -1, 0, 0, "y goes to -x");
    ExpectV3(m.at, 0, 0, 1, "z stays");
}

// Rotate 90 about z, then a translation (1, 0, 0) by each combine mode.
TEST(Matrix, CombineModesOrderTheTransforms)
{
    struct Case {
        RwOpCombineType op;
        RwV3d pos;        // expected position
        RwV3d rightAxis;  // expected right
    } cases[] = {
        {rwCOMBINEREPLACE, {1, 0, 0}, {1, 0, 0}},     // the rotation is gone
        {rwCOMBINEPRECONCAT, {0, 1, 0}, {0, 1, 0}},   // translate in the object's space, then rotate
        {rwCOMBINEPOSTCONCAT, {1, 0, 0}, {0, 1, 0}},  // rotate, then translate in the parent's space
    };
    for (const Case& c : cases) {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        RwV3d z = {0, 0, 1}, t = {1, 0, 0};
        RwMatrixRotate(&m, &z, 90.0f, rwCOMBINEREPLACE);
        // Preconcat applies the translation first, so the rotation turns its offset (1, 0, 0) into
        // (0, 1, 0). Postconcat adds it after the rotation and it stays (1, 0, 0).
        RwMatrixTranslate(&m, &t, c.op);
        ExpectV3(m.pos, c.pos.x, c.pos.y, c.pos.z, "pos");
        ExpectV3(m.right, c.rightAxis.x, c.rightAxis.y, c.rightAxis.z, "right");
    }
    // Pre- versus post-concatenated scale on a translated matrix.
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwV3d t = {1, 2, 3}, s = {2, 2, 2};
    RwMatrixTranslate(&m, &t, rwCOMBINEREPLACE);
    // Both copies start at (1, 2, 3). Scaling first touches only the axes, while scaling last
    // doubles the offset as well, to (2, 4, 6).
    RwMatrix pre = m, post = m;
    RwMatrixScale(&pre, &s, rwCOMBINEPRECONCAT);
    RwMatrixScale(&post, &s, rwCOMBINEPOSTCONCAT);
    ExpectV3(pre.pos, 1, 2, 3, "pre-scale keeps the position");
    ExpectV3(post.pos, 2, 4, 6, "post-scale scales the position");
}

TEST(Matrix, InvertUndoesAGeneralTransform)
{
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwV3d axis = {1, 2, 3}, s = {2, 0.5f, 3}, t = {4, -5, 6};
    // The scale differs by axis, so transposing the axes would not invert this matrix: it takes a
    // general inverse. Replace comes first and the other two are appended, which gives scale,
    // rotate, translate.
    RwMatrixScale(&m, &s, rwCOMBINEREPLACE);
    RwMatrixRotate(&m, &axis, 37.0f, rwCOMBINEPOSTCONCAT);
    RwMatrixTranslate(&m, &t, rwCOMBINEPOSTCONCAT);
    RwMatrix inv, both;
    ASSERT_NE(RwMatrixInvert(&inv, &m), nullptr);
    RwMatrixMultiply(&both, &m, &inv);
    ExpectV3(both.right, 1, 0, 0, "right");
    ExpectV3(both.up, 0, 1, 0, "up");
    ExpectV3(both.at, 0, 0, 1, "at");
    ExpectV3(both.pos, 0, 0, 0, "pos");
    RwV3d p = {1, 1, 1}, q, back;
    RwV3dTransformPoint(&q, &p, &m);
    RwV3dTransformPoint(&back, &q, &inv);
    ExpectV3(back, 1, 1, 1, "point round trip");
    // Vectors ignore the translation.
    RwV3dTransformVector(&q, &p, &inv);
    RwV3dTransformVector(&back, &q, &m);
    ExpectV3(back, 1, 1, 1, "vector round trip");

    // An all-zero matrix flattens everything to a point and has no inverse, which is reported by a
    // null return.
    RwMatrix singular = {};
    EXPECT_EQ(RwMatrixInvert(&inv, &singular), nullptr);
}

TEST(Matrix, OrthoNormalizeKeepsAtAndFixesTheRest)
{
    RwMatrix m = {};
    m.right = {2, 0.3f, 0};
    m.up = {0.2f, 3, 0.1f};
    m.at = {0, 0, 5};
    m.pos = {7, 8, 9};
    // Input and output are the same matrix, so the call must not read an axis it has already
    // overwritten.
    RwMatrixOrthoNormalize(&m, &m);
    ExpectV3(m.at, 0, 0, 1, "at direction kept");
    EXPECT_NEAR(RwV3dDotProduct(&m.right, &m.up), 0.0f, 1e-6f);
    EXPECT_NEAR(RwV3dLength(&m.right), 1.0f, 1e-6f);
    EXPECT_NEAR(RwV3dLength(&m.up), 1.0f, 1e-6f);
    // With at fixed, right could point either way and still be perpendicular and of unit length.
    // Its sign shows that the frame was not mirrored.
    EXPECT_GT(m.right.x, 0.0f) << "handedness kept";
    ExpectV3(m.pos, 7, 8, 9, "pos untouched");
    RwMatrixOptimize(&m, nullptr);
    EXPECT_EQ(m.flags & rwMATRIXTYPEMASK, static_cast<RwUInt32>(rwMATRIXTYPEORTHONORMAL));
}

// Adds only a suite name. Each test still gets its own engine and an empty recording log, which
// the count of camera records below relies on.
struct FrameTest : EngineTest {};

TEST_F(FrameTest, WorldMatricesFollowTheHierarchyLazily)
{
    RwFrame* root = RwFrameCreate();
    RwFrame* child = RwFrameCreate();
    RwFrame* grandchild = RwFrameCreate();
    RwFrameAddChild(root, child);
    RwFrameAddChild(child, grandchild);
    RwV3d y = {0, 1, 0}, t10 = {10, 0, 0}, t1 = {0, 0, 1};
    RwFrameRotate(root, &y, 90.0f, rwCOMBINEREPLACE);  // z -> x
    // Appended after the rotation, the offset is not turned, so the root sits at (10, 0, 0). Each
    // step of 1 along z below it becomes 1 along x: 10 + 1 + 1 = 12.
    RwFrameTranslate(root, &t10, rwCOMBINEPOSTCONCAT);
    RwFrameTranslate(child, &t1, rwCOMBINEREPLACE);
    RwFrameTranslate(grandchild, &t1, rwCOMBINEREPLACE);
    ExpectV3(RwFrameGetLTM(grandchild)->pos, 12, 0, 0, "two steps along the parent's at (+x)");

    // Moving the root after the child's LTM was read still reaches the grandchild.
    RwV3d up = {0, 5, 0};
    // The world matrices were computed by the read above, so this move has to mark the whole
    // subtree as out of date, not just the root.
    RwFrameTranslate(root, &up, rwCOMBINEPOSTCONCAT);
    ExpectV3(RwFrameGetLTM(grandchild)->pos, 12, 5, 0, "after moving the root");

    // Editing the matrix directly needs RwFrameUpdateObjects.
    RwFrameGetMatrix(child)->pos = {0, 0, 3};
    RwFrameUpdateObjects(child);
    ExpectV3(RwFrameGetLTM(grandchild)->pos, 14, 5, 0, "after a direct edit");

    // The count includes the root itself.
    EXPECT_EQ(RwFrameCount(root), 3);
    EXPECT_EQ(RwFrameGetRoot(grandchild), root);
    EXPECT_EQ(RwFrameAddChild(grandchild, root), nullptr) << "no cycles";

    // Removing a child makes it a root whose LTM is its own matrix.
    RwFrameRemoveChild(child);
    // The root's turn and offset no longer apply: 3 from the child plus 1 from the grandchild,
    // along plain z.
    ExpectV3(RwFrameGetLTM(grandchild)->pos, 0, 0, 4, "detached subtree");
    RwFrameDestroy(root);
    // The two trees are separate by now, so each is destroyed by itself, the child together with
    // the grandchild.
    RwFrameDestroyHierarchy(child);
}

TEST_F(FrameTest, FrustumAcceptsSpheresNotWhollyOutside)
{
    RwCamera* cam = TestCamera(64, 48);
    // The view window is the half-size at distance 1, so at 50 the view reaches 0.4 * 50 = 20
    // sideways and 0.3 * 50 = 15 up and down.
    RwV2d vw = {0.4f, 0.3f};
    RwCameraSetViewWindow(cam, &vw);
    RwCameraSetNearClipPlane(cam, 1.0f);
    RwCameraSetFarClipPlane(cam, 100.0f);
    struct Case {
        RwSphere s;
        RwFrustumTestResult expect;
    } cases[] = {
        {{{0, 0, 50}, 1}, rwSPHEREINSIDE},       {{{0, 0, -5}, 1}, rwSPHEREOUTSIDE},       // behind
        {{{0, 0, 0.5f}, 1}, rwSPHEREBOUNDARY},                                             // across the near plane
        {{{0, 0, 150}, 10}, rwSPHEREOUTSIDE},                                              // beyond far
        {{{25, 0, 50}, 1}, rwSPHEREOUTSIDE},                                               // half-width at 50 is 20
        {{{20.5f, 0, 50}, 2}, rwSPHEREBOUNDARY}, {{{0, -16, 50}, 0.5f}, rwSPHEREOUTSIDE},  // half-height at 50 is 15
    };
    // What counts is the distance to the slanted side plane. A centre at x 20.5 is about 0.46
    // outside, less than its radius 2, so it straddles. One at y -16 is about 0.96 outside, more
    // than its radius 0.5.
    for (const Case& c : cases)
        EXPECT_EQ(RwCameraFrustumTestSphere(cam, &c.s), c.expect)
            << c.s.center.x << "," << c.s.center.y << "," << c.s.center.z;
    // The test follows the camera's frame: turned to look along +x.
    RwV3d y = {0, 1, 0};
    // No update is begun in between, so the test itself must notice that the frame has turned.
    RwFrameRotate(RwCameraGetFrame(cam), &y, 90.0f, rwCOMBINEREPLACE);
    RwSphere s = {{50, 0, 0}, 1};
    EXPECT_EQ(RwCameraFrustumTestSphere(cam, &s), rwSPHEREINSIDE);
    DestroyTestCamera(cam);
}

TEST_F(FrameTest, BeginUpdateLatchesTheView)
{
    RwCamera* cam = TestCamera(64, 48);
    RwV3d t = {0, 0, 5};
    RwFrameTranslate(RwCameraGetFrame(cam), &t, rwCOMBINEREPLACE);
    ASSERT_TRUE(RwCameraBeginUpdate(cam));
    RwV3d moved = {0, 0, 100};
    RwFrameTranslate(RwCameraGetFrame(cam), &moved, rwCOMBINEREPLACE);
    // The view matrix is the inverse of the camera's placement, so a camera at z 5 gives -5. It is
    // taken at begin and kept until the next one.
    EXPECT_FLOAT_EQ(RwCameraGetViewMatrix(cam)->pos.z, -5.0f) << "moving inside the update changes nothing yet";
    RwCameraEndUpdate(cam);
    RwCameraBeginUpdate(cam);
    EXPECT_FLOAT_EQ(RwCameraGetViewMatrix(cam)->pos.z, -100.0f);
    RwCameraEndUpdate(cam);
    auto begins = TraceOf(rwTRACECAMERABEGIN);
    ASSERT_EQ(begins.size(), 2u);
    // The record holds the camera's world placement, not the view, so the sign is positive. It is
    // 100 and not 105 because the second move replaced the first.
    EXPECT_FLOAT_EQ(begins[1].matrix.pos.z, 100.0f);
    DestroyTestCamera(cam);
}
