/*
 * Keeps one McuFunction per group and name, made from a CAM's description. The caller sets the
 * group name first; RegisterFunctions files that group's functions under it and has
 * MakeOutputNameUnique settle their C names against those already in the map. m_owned holds the
 * objects, while m_functions and the callers hold plain pointers.
 */
#include "ccode/McuFunctionBank.h"

#include <algorithm>

#include "cam/McuProgrammable.h"

McuFunctionBank::McuFunctionBank() : m_functions(kBuckets), m_counters(kBuckets) {}

void McuFunctionBank::RegisterFunctions(const McuProgrammable& description) {
    if (std::find(m_groups.begin(), m_groups.end(), m_currentGroup) != m_groups.end())
        return;
    // The group counts as registered before its signatures are checked, so one with no valid
    // function is not tried again either.
    m_groups.insert(m_groups.begin(), m_currentGroup);
    for (const McuProgrammable::Function& written : description.GetFunctions()) {
        McuMethod method(written.signature);
        if (!method.IsValid())
            continue;
        m_owned.push_back(std::make_unique<McuFunction>(method, written.description, written.body,
                                                        m_currentGroup));
        McuFunction* f = m_owned.back().get();
        m_functions.SetAt(FunctionAssoc{m_currentGroup, f->GetName()}, f);
        MakeOutputNameUnique(*f);
    }
}

void McuFunctionBank::MakeOutputNameUnique(McuFunction& f) {
    const std::string x = f.GetName();
    // Visits the other functions named x. With Init in one type, a second makes them Init_1 and
    // Init_2; a third meets both, taking Init_3, then Init_4.
    m_functions.ForEach([&](const FunctionAssoc&, McuFunction* q) {
        if (q == &f || q->GetName() != x)
            return;
        if (q->GetOutputName() == x) {
            q->SetOutputName(x + "_1");
            m_counters.SetAt(x, 2);
        }
        const int* counter = m_counters.Lookup(x);
        const int n = counter ? *counter : 0;
        f.SetOutputName(x + "_" + std::to_string(n));
        m_counters.SetAt(x, n + 1);
    });
}

McuFunction* McuFunctionBank::Find(const std::string& group, const std::string& name) const {
    McuFunction* const* f = m_functions.Lookup(FunctionAssoc{group, name});
    return f ? *f : nullptr;
}

void McuFunctionBank::Reset() {
    m_functions.RemoveAll();
    m_owned.clear();
    m_groups.clear();
    m_counters.RemoveAll();
    m_currentGroup.clear();
}

std::vector<McuFunction*> McuFunctionBank::GetFunctions() const {
    std::vector<McuFunction*> all;
    m_functions.ForEach([&](const FunctionAssoc&, McuFunction* f) { all.push_back(f); });
    return all;
}
