// One stored setting. Items are immutable: a setter replaces an id's item with a new one, so a reader
// holding the old item never sees it change.
#pragma once

namespace ae {

class ConfigItemBase {
public:
    virtual ~ConfigItemBase() = default;
};

template <typename T>
class ConfigItem : public ConfigItemBase {
public:
    explicit ConfigItem(const T& value) : _value(value) {}
    const T& value() const { return _value; }

private:
    const T _value;
};

}  // namespace ae
