/* A stand-in for a program caught at the moment it closes a window, loaded
   into the program under test (LD_PRELOAD): once the test has put a file
   named "arm" in the folder HELD_UNMAP_DIR names, the next window the
   program hides is held there, still shown, until the test puts a file
   named "go" beside it. Meanwhile the window keeps the keyboard, and the
   keys the test types go to it, as a fast typist's next keys do while the
   program closes a box. The window held is written to a file named "held"
   (its id, in decimal), and to the program's standard error, so that a test
   sees the stand-in at work. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

/* A file in the folder; NULL when the folder is not named. */
static const char* PathOf(const char* name) {
    static char path[4096];
    const char* folder = getenv("HELD_UNMAP_DIR");
    if (folder == NULL) return NULL;
    snprintf(path, sizeof path, "%s/%s", folder, name);
    return path;
}

static int Exists(const char* name) {
    const char* path = PathOf(name);
    return path != NULL && access(path, F_OK) == 0;
}

static void Say(xcb_window_t window) {
    char written[4096];
    snprintf(written, sizeof written, "%s.part", PathOf("held"));
    FILE* file = fopen(written, "w");
    if (file == NULL) return;
    fprintf(file, "%u\n", (unsigned)window);
    fclose(file);
    rename(written, PathOf("held")); /* whole, or not at all */
}

xcb_void_cookie_t xcb_unmap_window(xcb_connection_t* connection, xcb_window_t window) {
    typedef xcb_void_cookie_t (*Unmap)(xcb_connection_t*, xcb_window_t);
    static Unmap real = NULL;
    if (real == NULL) real = (Unmap)dlsym(RTLD_NEXT, "xcb_unmap_window");
    if (Exists("arm")) {
        unlink(PathOf("arm"));
        fprintf(stderr, "held_unmap: the unmap of window %u held\n", (unsigned)window);
        Say(window);
        /* A test that never says "go" has failed already; after two minutes
           the program goes on. */
        const struct timespec tick = {0, 10 * 1000 * 1000};
        for (int waited = 0; !Exists("go") && waited < 12000; ++waited) nanosleep(&tick, NULL);
        unlink(PathOf("go"));
    }
    return real(connection, window);
}
