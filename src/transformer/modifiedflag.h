#pragma once

#include <functional>

// A bool that calls back when its value changes. The object's modified flag is set and cleared
// in many places; the window shows it in its title and must hear of every change.
class ModifiedFlag
{
public:
    explicit ModifiedFlag(std::function<void(bool)> changed) : changed(std::move(changed)) {}
    ModifiedFlag(const ModifiedFlag &) = delete;
    ModifiedFlag &operator=(const ModifiedFlag &) = delete;

    ModifiedFlag &operator=(bool value)
    {
        if (value != state) {
            state = value;
            if (changed)
                changed(value);
        }
        return *this;
    }
    operator bool() const { return state; }

private:
    bool state = false;
    std::function<void(bool)> changed;
};
