// ContactRunValue: where a contact's value comes from while a run steps, found once before
// its first step (the nets and the sources do not change while it runs): a driving contact's
// simulated value, read through a pointer; a generator, asked directly; or, for any other
// source or none, the contact's own GetValueAt. At gives what Contact::GetValueAt gives at the
// same time, the generator asked with the same time and terminal.
#pragma once

#include "circuit/Contact.h"
#include "simulator/sProbe.h"

struct ContactRunValue {
    ContactRunValue() = default;
    explicit ContactRunValue(Contact& c)
        : contact(&c), slot(c.RunValueSlot()), source(sProbe::RunReadingOf(c)) {}

    // A generator's value, asked at each time it is read (the generator keeps its own state).
    bool FromGenerator() const { return !slot && source.generator; }
    double At(double t) const {
        return slot ? *slot : source.generator ? source.At(t) : contact->GetValueAt(t);
    }

    Contact* contact = nullptr;
    const double* slot = nullptr;
    sProbe::RunReading source{};
};
