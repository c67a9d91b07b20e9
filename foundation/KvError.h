// KvError: the one exception type of the model code.
//
// A user's error (a bad file, a bad script, an unroutable circuit) is thrown as a
// KvError carrying the system's own text; the command that started the work catches
// it and shows it. At the COM-like and D-Bus boundaries it becomes an HRESULT with
// error information.
#pragma once

#include <stdexcept>
#include <string>

class KvError : public std::runtime_error {
public:
    explicit KvError(const std::string& text) : std::runtime_error(text) {}
    const std::string Text() const { return what(); }
};
