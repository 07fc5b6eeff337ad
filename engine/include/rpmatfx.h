// Material effects: environment maps (a texture reflected about a frame, blended by a
// coefficient) on materials of atomics that have effects enabled.
#pragma once
#include "rwcore.h"
#include "rpworld.h"

// Chooses and configures a rendering effect per material, with accessors for the environment map's
// texture, frame, coefficient and frame buffer alpha switch. Two settings have to agree before an
// effect shows: the material selects it, and the atomic or world sector that uses the material has
// effects enabled. RpMatFXMaterialSetupEnvMap takes all four environment map values in one call,
// and the single setters change them later.
enum RpMatFXMaterialFlags {
    rpMATFXEFFECTNULL = 0,
    rpMATFXEFFECTBUMPMAP = 1,
    rpMATFXEFFECTENVMAP = 2,
    rpMATFXEFFECTBUMPENVMAP = 3,
    rpMATFXEFFECTDUAL = 4,
    // The values are selectors and not bits, despite the enum's name: 1 | 4 gives 5, which is this
    // effect and not bump map plus dual.
    rpMATFXEFFECTUVTRANSFORM = 5,
    rpMATFXEFFECTDUALUVTRANSFORM = 6,
};

RwBool RpMatFXPluginAttach();
RpAtomic* RpMatFXAtomicEnableEffects(RpAtomic* atomic);
RwBool RpMatFXAtomicQueryEffects(RpAtomic* atomic);
RpWorldSector* RpMatFXWorldSectorEnableEffects(RpWorldSector* worldSector);
RpMaterial* RpMatFXMaterialSetEffects(RpMaterial* material, RpMatFXMaterialFlags flags);
RpMatFXMaterialFlags RpMatFXMaterialGetEffects(const RpMaterial* material);
RpMaterial* RpMatFXMaterialSetupEnvMap(RpMaterial* material, RwTexture* texture, RwFrame* frame,
                                       RwBool useFrameBufferAlpha, RwReal coef);
RpMaterial* RpMatFXMaterialSetEnvMapTexture(RpMaterial* material, RwTexture* texture);
RpMaterial* RpMatFXMaterialSetEnvMapFrame(RpMaterial* material, RwFrame* frame);
RpMaterial* RpMatFXMaterialSetEnvMapFrameBufferAlpha(RpMaterial* material, RwBool useFrameBufferAlpha);
RpMaterial* RpMatFXMaterialSetEnvMapCoefficient(RpMaterial* material, RwReal coef);
RwTexture* RpMatFXMaterialGetEnvMapTexture(const RpMaterial* material);
RwFrame* RpMatFXMaterialGetEnvMapFrame(const RpMaterial* material);
RwBool RpMatFXMaterialGetEnvMapFrameBufferAlpha(const RpMaterial* material);
RwReal RpMatFXMaterialGetEnvMapCoefficient(const RpMaterial* material);
