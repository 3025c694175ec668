/* A stand-in for a busy Qt Wayland thread, loaded into the program under
   test (LD_PRELOAD): a frame callback that a thread other than the main one
   destroys (Qt's, taking the compositor's answer for a frame) is held there
   for 5 ms first. A window hidden on the main thread meanwhile would
   destroy the same callback a second time; the program must wait for the
   answer before it hides a window. Each callback held is written to the
   program's standard error, so that a test sees the stand-in at work. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static pthread_t main_thread;

__attribute__((constructor)) static void RememberMainThread(void) { main_thread = pthread_self(); }

void wl_proxy_destroy(struct wl_proxy* proxy) {
    static void (*real)(struct wl_proxy*);
    if (real == NULL) real = (void (*)(struct wl_proxy*))dlsym(RTLD_NEXT, "wl_proxy_destroy");
    if (!pthread_equal(pthread_self(), main_thread) && strcmp(wl_proxy_get_class(proxy), "wl_callback") == 0) {
        fprintf(stderr, "slow_frame_answer: a frame callback held\n");
        const struct timespec hold = {0, 5 * 1000 * 1000};
        nanosleep(&hold, NULL);
    }
    real(proxy);
}
