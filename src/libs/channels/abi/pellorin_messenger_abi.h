/* The C boundary between the host program and the App library.
 * Each side hands the other one `deliver` function: calling it delivers a message on a channel to
 * that side. The receiver answers exactly once through `reply` (an empty reply means "not
 * implemented"); the reply may come later, on the same thread's event loop. Buffers are only
 * borrowed for the duration of the call. */
#ifndef PELLORIN_MESSENGER_ABI_H
#define PELLORIN_MESSENGER_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*PellorinReplyFn)(void *replyContext, const uint8_t *data, size_t size);

typedef void (*PellorinDeliverFn)(void *context, const char *channel, const uint8_t *data, size_t size,
                                  PellorinReplyFn reply, void *replyContext);

typedef struct PellorinMessengerApi {
    void *context;
    PellorinDeliverFn deliver;
} PellorinMessengerApi;

#define PELLORIN_HOST_API_VERSION 2

typedef struct PellorinHostApi {
    uint32_t version;
    PellorinMessengerApi host; /* delivers messages to the host */
    /* Since version 2: the host's window (a QWidget*) the app view is made inside, or null. */
    void *window;
} PellorinHostApi;

/* The App library's single entry. Returns the app view (a QWidget*, a child of the host's window
 * when one is given) and fills `app` with the function that delivers messages to the app. */
typedef void *(*PellorinAppCreateFn)(const PellorinHostApi *hostApi, const char *launchAddress,
                                     PellorinMessengerApi *app);

#define PELLORIN_APP_CREATE_SYMBOL "pellorin_app_create"

#ifdef __cplusplus
}
#endif

#endif
