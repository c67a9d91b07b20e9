// Helpers of the second family's router tests: a RouterNimb that shows its failure
// tags, with its CABs placed, and readers of the image by field.
#pragma once

#include "TestSupport.h"
#include "router/RouterNimb.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace router::test {

class TestNimb : public RouterNimb {
public:
    explicit TestNimb(RouterChip* chip, RouterNotifier* notifier = nullptr)
        : RouterNimb(chip, Options(notifier)) {}
    using Router::vmFailureTags;
    using Router::vmMessages;

    // Places the virtual CABs without wires: CAB 1 at CL00 (4), 2 at CL11 (2), 3 at
    // CL01 (1), 4 at CL10 (3).
    void Place() { vCabPlacement(); }
    // The run up to the wire interconnections, and the routing-matrix bits they claim.
    void RouteWires() {
        vCabPlacement();
        CopyHardwareLocations();
        HandleUserDrawnWirenterconnections();
        SetRouterMatrixBits();
    }

private:
    static RouterOptions Options(RouterNotifier* notifier) {
        RouterOptions o;
        o.notifier = notifier;
        return o;
    }
};

using Cells = std::set<std::pair<int, int>>;

inline Cells SetCells(const Router& r) {
    Cells cells;
    for (int b = 0; b < kRamBanks; ++b)
        for (int a = 0; a < kBitsPerBank; ++a)
            if (r.vmRamImage[b][a])
                cells.insert({b, a});
    return cells;
}

// `width` bits of the aux-map field `name`, its highest bit first.
inline std::string AuxField(RouterNimb& r, const std::string& name, int width) {
    vBankBit at;
    EXPECT_TRUE(r.GetAuxRamMemoryMapBankBitAddress(name, at)) << name;
    std::string bits;
    for (int i = width - 1; i >= 0; --i)
        bits += r.vmRamImage[at.Bank][at.BitAddress + i] ? '1' : '0';
    return bits;
}

// The cells of an aux-map field at the given offsets.
inline Cells AuxCells(RouterNimb& r, const std::string& name, std::initializer_list<int> offsets) {
    vBankBit at;
    EXPECT_TRUE(r.GetAuxRamMemoryMapBankBitAddress(name, at)) << name;
    Cells cells;
    for (int o : offsets)
        cells.insert({at.Bank, at.BitAddress + o});
    return cells;
}

// The cells of a CAB-map field of virtual CAB `cab` at the given offsets.
inline Cells CabCells(RouterNimb& r, const std::string& name, int cab,
                      std::initializer_list<int> offsets) {
    vBankBit at;
    EXPECT_TRUE(r.GetCabMemoryMapBankBitAddress(name, cab, at)) << name;
    Cells cells;
    for (int o : offsets)
        cells.insert({at.Bank, at.BitAddress + o});
    return cells;
}

inline Cells Union(std::initializer_list<Cells> parts) {
    Cells all;
    for (const Cells& p : parts)
        all.insert(p.begin(), p.end());
    return all;
}

} // namespace router::test
