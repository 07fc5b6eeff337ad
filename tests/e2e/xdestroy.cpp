// Destroys a window of another client by id, as a window manager or a hostile client could.
#include <X11/Xlib.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 1;
    XDestroyWindow(d, static_cast<Window>(std::strtoul(argv[1], nullptr, 0)));
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}
