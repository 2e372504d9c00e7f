#pragma once
// A failure of the serial layer. what() is the exact message the program shows, naming the class,
// the operation and the system call.

#include <stdexcept>
#include <string>

namespace gyvar {

class SerialPortError : public std::runtime_error {
public:
    explicit SerialPortError(const std::string& message, int systemError = 0)
        : std::runtime_error(message), systemError_(systemError)
    {
    }
    // errno (or the platform's error code) behind the failure, 0 when there is none.
    int systemError() const { return systemError_; }

private:
    int systemError_;
};

} // namespace gyvar
