/* A stand-in for a busy Qt Wayland thread, loaded into the program under
   test (LD_PRELOAD): a frame callback that a thread other than the main one
   destroys (Qt's, taking the compositor's answer for a frame) is held there
   for 5 ms first. A window hidden on the main thread meanwhile would
   destroy the same callback a second time; the program must wait for the
   answer before it hides a window. Each callback held is written to the
   program's standard error, so that a test sees the stand-in at work; a
   callback the main thread destroys while it is held is written there too,
   with the main thread's stack, before libwayland's assertion ends the
   program. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static pthread_t main_thread;

__attribute__((constructor)) static void RememberMainThread(void) { main_thread = pthread_self(); }

/* The callbacks being held, by the threads that hold them. */
enum { kHeldAtOnce = 16 };
static struct wl_proxy* held[kHeldAtOnce];
static pthread_mutex_t held_lock = PTHREAD_MUTEX_INITIALIZER;

static int Hold(struct wl_proxy* proxy) {
    pthread_mutex_lock(&held_lock);
    int slot = 0;
    while (slot < kHeldAtOnce && held[slot] != NULL) ++slot;
    if (slot < kHeldAtOnce) held[slot] = proxy;
    pthread_mutex_unlock(&held_lock);
    return slot;
}

static void Release(int slot) {
    if (slot >= kHeldAtOnce) return;
    pthread_mutex_lock(&held_lock);
    held[slot] = NULL;
    pthread_mutex_unlock(&held_lock);
}

static int IsHeld(struct wl_proxy* proxy) {
    pthread_mutex_lock(&held_lock);
    int found = 0;
    for (int slot = 0; slot < kHeldAtOnce; ++slot) found = found || held[slot] == proxy;
    pthread_mutex_unlock(&held_lock);
    return found;
}

void wl_proxy_destroy(struct wl_proxy* proxy) {
    static void (*real)(struct wl_proxy*);
    if (real == NULL) real = (void (*)(struct wl_proxy*))dlsym(RTLD_NEXT, "wl_proxy_destroy");
    const int is_callback = strcmp(wl_proxy_get_class(proxy), "wl_callback") == 0;
    if (is_callback && pthread_equal(pthread_self(), main_thread)) {
        if (IsHeld(proxy)) {
            fprintf(stderr,
                    "slow_frame_answer: the main thread destroys a frame callback that Qt's thread "
                    "is destroying; the main thread's stack:\n");
            void* frames[40];
            backtrace_symbols_fd(frames, backtrace(frames, 40), 2);
        }
    } else if (is_callback) {
        fprintf(stderr, "slow_frame_answer: a frame callback held\n");
        const int slot = Hold(proxy);
        const struct timespec hold = {0, 5 * 1000 * 1000};
        nanosleep(&hold, NULL);
        Release(slot);
    }
    real(proxy);
}
