#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

// Sets an environment variable for the object's life and then puts back
// what was there, also when there was nothing.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const std::string& value)
        : name(variable)
    {
        if (const char* old = std::getenv(variable))
            saved = old;
        setenv(variable, value.c_str(), 1);
    }

    ~ScopedVariable()
    {
        if (saved)
            setenv(name.c_str(), saved->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};

}
