#include "platform/alsa_messages.h"

#include <dlfcn.h>

namespace {

// The library's error handler: file, line, function, error number, then a
// printf format and its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void discard(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/, const char* /*format*/, ...)
{
}

} // namespace

bool silenceAlsaMessages()
{
    static const bool silenced = [] {
        // The name SDL loads it by; never closed.
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
        return set != nullptr && set(discard) == 0;
    }();
    return silenced;
}
