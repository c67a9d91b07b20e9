/*
 * Hands out the current FilterBuilder from one shared holder. Until a builder is installed, calls
 * reach one that throws DesignerError, so callers of Builder need no null check.
 */
#include "filtertool/FilterBuilder.h"

#include "foundation/Singleton.h"

namespace {

// The builder while no link is installed: every call fails as a call through an empty link.
class UnlinkedBuilder : public FilterBuilder {
public:
    void BeginProgress(const std::string&, const std::string&) override { Fail(); }
    // Does not throw, unlike the other calls, so progress can be ended without a link.
    void EndProgress() override {}
    void BuildChain(FilterInstance&, CamPtrArray&) override { Fail(); }
    bool StoreInstanceRecord(FilterInstance&, std::string&) override { Fail(); }
    void ReadBack(CamPtrArray&) override { Fail(); }

private:
    [[noreturn]] static void Fail() { throw DesignerError(kDesignerEPointer, "Invalid pointer"); }
};

struct InstalledBuilder {
    UnlinkedBuilder unlinked;
    FilterBuilder* current = &unlinked;
};

} // namespace

FilterBuilder& Builder() {
    return *Singleton<InstalledBuilder>::Instance().current;
}

// Keeps only the pointer, so the builder must outlive its use; null brings back the unlinked one.
void InstallFilterBuilder(FilterBuilder* builder) {
    InstalledBuilder& b = Singleton<InstalledBuilder>::Instance();
    b.current = builder ? builder : &b.unlinked;
}
