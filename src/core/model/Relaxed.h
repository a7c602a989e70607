#pragma once

#include <atomic>

// A value shared between the simulation thread and the user interface without
// a lock. Reads and writes never tear; on common processors they compile to
// plain loads and stores.
template <typename T>
class Relaxed {
public:
    Relaxed(T value = T()) : m_value(value) {}
    Relaxed(const Relaxed& other) : m_value(other.Get()) {}
    Relaxed& operator=(const Relaxed& other) { Set(other.Get()); return *this; }
    Relaxed& operator=(T value) { Set(value); return *this; }
    operator T() const { return Get(); }

    T Get() const { return m_value.load(std::memory_order_relaxed); }
    void Set(T value) { m_value.store(value, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};
