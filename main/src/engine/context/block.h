// A callable held by value. Calling an empty block throws std::bad_function_call.
#pragma once

#include <functional>
#include <utility>

namespace ae {

template <typename Signature>
class Block;

template <typename R, typename... Args>
class Block<R(Args...)> {
public:
    Block() = default;
    template <typename F>
    Block(F function) : _function(std::move(function)) {}

    R operator()(Args... args) const { return _function(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(_function); }

private:
    std::function<R(Args...)> _function;
};

}  // namespace ae
