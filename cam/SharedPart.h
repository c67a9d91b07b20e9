// A part of a CAM type's definition that the CAMs of the type share read-only.
//
// The CAMs read from one circuit's blocks of a type (cam/CamDefinitionCache.h) hold the same
// symbols, dialog item lists, notes and revision history: a copy of a SharedPart is the same
// part, not a copy of it. A CAM that changes its part (Edit) takes a copy of its own first
// when another CAM or a kept definition holds the part too; the others keep what they had.
#pragma once

#include <memory>

template <class T>
class SharedPart {
public:
    const T& operator*() const { return m_value ? *m_value : Empty(); }
    const T* operator->() const { return &**this; }

    // The part to change, this holder's own from now on.
    T& Edit() {
        if (!m_value)
            m_value = std::make_shared<T>();
        else if (m_value.use_count() > 1)
            m_value = std::make_shared<T>(*m_value);
        return *m_value;
    }

    // Whether both hold the very same part (an empty part is nobody's).
    bool IsSharedWith(const SharedPart& other) const {
        return m_value && m_value == other.m_value;
    }

private:
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    std::shared_ptr<T> m_value;
};
