#pragma once
#include <string_view>

namespace kv {

// Anything whose numeric properties transitions may animate. Properties are looked up by
// name once (propIndex) and then read and written by index, so per-frame updates stay cheap.
class Animatable {
public:
    virtual ~Animatable() = default;
    // Index of a property name, or -1 when the object has no such property.
    virtual int propIndex(std::string_view name) const = 0;
    virtual double propAt(int index) const = 0;
    virtual void setPropAt(int index, double value) = 0;
    // False once the object is gone for good (a removed display object): its transitions end.
    virtual bool animAlive() const { return true; }

    // By name; getProp answers fallback for an unknown name, setProp reports whether it knew it.
    double getProp(std::string_view name, double fallback = 0.0) const
    {
        int i = propIndex(name);
        return i < 0 ? fallback : propAt(i);
    }
    bool setProp(std::string_view name, double value)
    {
        int i = propIndex(name);
        if (i < 0) return false;
        setPropAt(i, value);
        return true;
    }
};

} // namespace kv
