// A stand-in for the routers in tests of the configuration commands: every
// chip "routes" at once and its configuration memory image is a fixed image
// (a pattern made from the chip's id unless one is set), or fails with a
// given text. While it lives it is the program's routing services
// (Singleton<RoutingServices>) and the source of the chips' routed images
// (ConfigDataEnvironment::routedImage); it restores both when it goes.
#pragma once

#include <map>
#include <string>

#include "circuit/ChipRouting.h"
#include "configdata/ConfigRamImage.h"

class chip;

class FixedImageRouting : public RouterFactory {
public:
    FixedImageRouting();
    ~FixedImageRouting() override;
    FixedImageRouting(const FixedImageRouting&) = delete;
    FixedImageRouting& operator=(const FixedImageRouting&) = delete;

    void SetImage(const chip& c, const ConfigRamImage& image);
    void FailChip(const chip& c, const std::string& message);
    // The image a chip routes to.
    ConfigRamImage ImageOf(const chip& c) const;
    // Chips routed so far, by object id, in order.
    const std::vector<int>& Routed() const { return routed; }

    // Runs of data and gaps with a mark of the seed, as a routed chip has; never
    // touches the bytes that the first family leaves out of a stream without
    // zero skipping (bank 0 bytes 0..11, bank 1 bytes 0..13, banks 10..15).
    static ConfigRamImage PatternImage(int seed);

    std::unique_ptr<ChipRouter> CreateRouter(chip& c) override;

private:
    std::map<int, ConfigRamImage> images;
    std::map<int, std::string> failures;
    std::vector<int> routed;
    RoutingServices saved;
};
