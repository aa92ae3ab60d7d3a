#pragma once

// Base for classes whose objects have an identity and must not be copied.

namespace Moravel
{
namespace Core
{

class Noncopyable
{
public:
    Noncopyable(const Noncopyable&) = delete;
    Noncopyable& operator=(const Noncopyable&) = delete;

protected:
    Noncopyable() = default;
    ~Noncopyable() = default;
};

} // namespace Core
} // namespace Moravel
