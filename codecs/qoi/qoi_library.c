/* The QOI reference codec (Debian's libqoi-dev), decoding from memory only. */
#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>
