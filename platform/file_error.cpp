/*
 * Turns a failed open into one line for the user, adding the working directory only for a missing
 * path that does not start with '/'.
 */
#include "platform/file_error.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

std::string openFailure(const char* path, int error)
{
    std::string text = path != nullptr ? path : "(no file name)";
    text += ": cannot be opened: ";
    text += std::strerror(error);
    if (error == ENOENT && path != nullptr && path[0] != '/') {
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        // If the working directory cannot be found, the note is left out; the error_code form of
        // current_path reports into ec instead of throwing.
        if (!ec) {
            text += " (working directory " + here.string() + ")";
        }
    }
    return text;
}
