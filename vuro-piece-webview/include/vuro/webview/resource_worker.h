/* The flat hand-over between the native web view host and the resource
 * host's worker pool. The host queues each intercepted request and returns at
 * once; one of four worker threads resolves it and calls `done` exactly once,
 * on that worker thread, with a response record that the host then owns and
 * frees exactly once, on any thread. Records are immutable, so their
 * accessors may be called from any thread until the record is freed. */
#ifndef VURO_WEBVIEW_RESOURCE_WORKER_H
#define VURO_WEBVIEW_RESOURCE_WORKER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VuroResourceResponse VuroResourceResponse;
typedef void (*VuroResourceDone)(void* context, VuroResourceResponse* response);

/* Texts are copied; null or ill-formed UTF-8 reads as empty. */
void vuro_resource_request(uint64_t id, const char* url, const char* method, const char* range, void* context,
                           VuroResourceDone done);

uint16_t vuro_resource_response_status(const VuroResourceResponse* response);
const char* vuro_resource_response_content_type(const VuroResourceResponse* response);
/* "Name: value\r\n" per header, in order; empty without headers. */
const char* vuro_resource_response_headers(const VuroResourceResponse* response);
const uint8_t* vuro_resource_response_body(const VuroResourceResponse* response);
size_t vuro_resource_response_body_len(const VuroResourceResponse* response);
/* A null record is ignored. */
void vuro_resource_response_free(VuroResourceResponse* response);

#ifdef __cplusplus
}
#endif

#endif
