#pragma once

namespace velmora::subject {

// Building the network copies its 170 MB of weights several times into fresh
// memory (file, parsed model, layer blobs, packed convolution weights), and
// faulting that memory in page by page costs about as much as the forward
// pass. Returns only if the C library's allocator already uses transparent
// huge pages and keeps freed memory for reuse; otherwise restarts this
// program with those settings (GLIBC_TUNABLES) and returns only when that
// restart cannot be done, carrying on with the defaults.
void restartWithLargePages(char** argv);

}  // namespace velmora::subject
