/* A small X client for the window smoke test:
 *   xsmoke find TITLE MS        prints the id of the top-level window named TITLE (waits up to MS ms;
 *                               when it runs out, says so and how long it waited)
 *   xsmoke shot ID FILE         writes the screen as a PPM and checks that the window shows on it: its
 *                               area is one colour (the board's picture) that the root's pattern is not
 *   xsmoke close ID             sends WM_DELETE_WINDOW, as a window manager's close button does
 *   xsmoke key ID KEY...        presses and releases each key (an X keysym name: Escape, Down, Return)
 *                               on the window, a tenth of a second held and a tenth apart
 *   xsmoke geometry ID          prints the window's client area on the root (x y width height), the
 *                               frame the window manager draws around it (left right top bottom, 0 0 0 0
 *                               without one) and the desktop's usable area (x y width height: the window
 *                               manager's work area, else the whole screen)
 *   xsmoke state ID             prints the window manager's state atoms of the window (_NET_WM_STATE),
 *                               one line, "none" when it has none
 *   xsmoke window TITLE         opens a small window named TITLE and keeps it until it is killed (a
 *                               window to give the focus to)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Windows come and go while the tree is searched (the game's window appears beside short-lived
 * ones): a request on a window that is already gone fails and the search goes on. */
static int ignoreGoneWindows(Display* d, XErrorEvent* e) {
    (void)d;
    if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
    fprintf(stderr, "xsmoke: X error %d\n", e->error_code);
    exit(1);
}

static Window findNamed(Display* d, Window w, const char* title, int depth) {
    /* The name as stored, whatever its type: SDL's message box names itself in UTF-8, which
     * XFetchName does not read. */
    XTextProperty name;
    if (XGetWMName(d, w, &name) && name.value != NULL) {
        const int same =
            name.format == 8 && name.nitems == strlen(title) && memcmp(name.value, title, name.nitems) == 0;
        XFree(name.value);
        if (same) return w;
    }
    if (depth == 0) return 0;
    Window root, parent, *children = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && found == 0; ++i) found = findNamed(d, children[i], title, depth - 1);
        if (children != NULL) XFree(children);
    }
    return found;
}

static long millisecondsSince(const struct timespec* start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start->tv_sec) * 1000L + (now.tv_nsec - start->tv_nsec) / 1000000L;
}

/* Looks for the window every 50 ms until it shows, for up to ms milliseconds of the clock (each look
 * itself takes a while on a loaded machine). */
static int find(Display* d, const char* title, long ms) {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        Window w = findNamed(d, DefaultRootWindow(d), title, 3);
        XWindowAttributes a;
        if (w != 0 && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            printf("0x%lx\n", (unsigned long)w);
            return 0;
        }
        if (millisecondsSince(&start) >= ms) break;
        struct timespec t = {0, 50 * 1000000L};
        nanosleep(&t, NULL);
    }
    fprintf(stderr, "xsmoke: gave up waiting for a window named \"%s\" after %ld s\n", title,
            millisecondsSince(&start) / 1000);
    return 1;
}

static int shot(Display* d, Window w, const char* file) {
    Window root = DefaultRootWindow(d), child;
    XWindowAttributes ra, wa;
    if (!XGetWindowAttributes(d, root, &ra) || !XGetWindowAttributes(d, w, &wa)) return 1;
    int x = 0, y = 0;
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    XImage* img = XGetImage(d, root, 0, 0, (unsigned)ra.width, (unsigned)ra.height, AllPlanes, ZPixmap);
    if (img == NULL) return 1;
    FILE* f = fopen(file, "wb");
    if (f == NULL) return 1;
    fprintf(f, "P6\n%d %d\n255\n", ra.width, ra.height);
    for (int j = 0; j < ra.height; ++j) {
        for (int i = 0; i < ra.width; ++i) {
            const unsigned long p = XGetPixel(img, i, j);
            const unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
            fwrite(rgb, 1, 3, f);
        }
    }
    fclose(f);
    const unsigned long inside = XGetPixel(img, x + wa.width / 2, y + wa.height / 2);
    long differentInside = 0, differentOutside = 0;
    for (int j = 0; j < ra.height; ++j) {
        for (int i = 0; i < ra.width; ++i) {
            const int in = i >= x && i < x + wa.width && j >= y && j < y + wa.height;
            const int differs = XGetPixel(img, i, j) != inside;
            if (in) differentInside += differs;
            else differentOutside += differs;
        }
    }
    XDestroyImage(img);
    printf("window %dx%d at (%d,%d); pixels unlike its colour: %ld inside, %ld outside\n", wa.width, wa.height, x,
           y, differentInside, differentOutside);
    return differentInside == 0 && differentOutside > 0 && wa.width > 0 ? 0 : 1;
}

/* Up to n 32-bit values of a CARDINAL property; returns how many were read. */
static int cardinals(Display* d, Window w, const char* name, long* out, int n) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, n, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success || data == NULL)
        return 0;
    int read = 0;
    if (format == 32) {
        for (; read < n && (unsigned long)read < count; ++read) out[read] = ((long*)data)[read];
    }
    XFree(data);
    return read;
}

static int geometry(Display* d, Window w) {
    Window root = DefaultRootWindow(d), child;
    XWindowAttributes ra, wa;
    if (!XGetWindowAttributes(d, root, &ra) || !XGetWindowAttributes(d, w, &wa)) return 1;
    int x = 0, y = 0;
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    long frame[4] = {0, 0, 0, 0}, area[4] = {0, 0, ra.width, ra.height};
    if (cardinals(d, w, "_NET_FRAME_EXTENTS", frame, 4) != 4) frame[0] = frame[1] = frame[2] = frame[3] = 0;
    if (cardinals(d, root, "_NET_WORKAREA", area, 4) != 4) {
        area[0] = area[1] = 0;
        area[2] = ra.width;
        area[3] = ra.height;
    }
    printf("%d %d %d %d %ld %ld %ld %ld %ld %ld %ld %ld\n", x, y, wa.width, wa.height, frame[0], frame[1], frame[2],
           frame[3], area[0], area[1], area[2], area[3]);
    return 0;
}

static int state(Display* d, Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = NULL;
    int printed = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != NULL) {
        for (unsigned long i = 0; format == 32 && i < count; ++i) {
            char* name = XGetAtomName(d, ((Atom*)data)[i]);
            if (name != NULL) {
                printf("%s%s", printed++ ? " " : "", name);
                XFree(name);
            }
        }
        XFree(data);
    }
    printf("%s\n", printed ? "" : "none");
    return 0;
}

static int holdWindow(Display* d, const char* title) {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, WhitePixel(d, DefaultScreen(d)));
    XStoreName(d, w, title);
    XSelectInput(d, w, StructureNotifyMask);
    XMapWindow(d, w);
    XFlush(d);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
    }
    return 0;
}

static int closeWindow(Display* d, Window w) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    return 0;
}

static void sendKey(Display* d, Window w, int type, unsigned keycode) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xkey.type = type;
    e.xkey.display = d;
    e.xkey.window = w;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.subwindow = None;
    e.xkey.time = CurrentTime;
    e.xkey.same_screen = True;
    e.xkey.keycode = keycode;
    XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    XFlush(d);
}

static int pressKeys(Display* d, Window w, int count, char** names) {
    const struct timespec tenth = {0, 100 * 1000000L};
    for (int i = 0; i < count; ++i) {
        const KeySym sym = XStringToKeysym(names[i]);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0) {
            fprintf(stderr, "xsmoke: no key %s\n", names[i]);
            return 1;
        }
        sendKey(d, w, KeyPress, code);
        nanosleep(&tenth, NULL);
        sendKey(d, w, KeyRelease, code);
        nanosleep(&tenth, NULL);
    }
    return 0;
}

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(NULL);
    if (d == NULL) {
        fprintf(stderr, "xsmoke: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreGoneWindows);
    int rc = 2;
    if (argc == 4 && strcmp(argv[1], "find") == 0) rc = find(d, argv[2], atol(argv[3]));
    else if (argc == 4 && strcmp(argv[1], "shot") == 0) rc = shot(d, (Window)strtoul(argv[2], NULL, 0), argv[3]);
    else if (argc == 3 && strcmp(argv[1], "close") == 0) rc = closeWindow(d, (Window)strtoul(argv[2], NULL, 0));
    else if (argc >= 4 && strcmp(argv[1], "key") == 0)
        rc = pressKeys(d, (Window)strtoul(argv[2], NULL, 0), argc - 3, argv + 3);
    else if (argc == 3 && strcmp(argv[1], "geometry") == 0) rc = geometry(d, (Window)strtoul(argv[2], NULL, 0));
    else if (argc == 3 && strcmp(argv[1], "state") == 0) rc = state(d, (Window)strtoul(argv[2], NULL, 0));
    else if (argc == 3 && strcmp(argv[1], "window") == 0) rc = holdWindow(d, argv[2]);
    else fprintf(stderr, "usage: xsmoke find TITLE MS | shot ID FILE | close ID | key ID KEY... | geometry ID | state ID | window TITLE\n");
    XCloseDisplay(d);
    return rc;
}
