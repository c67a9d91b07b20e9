/*
 * Puts fixed results in place of real routing. The constructor saves the routing services, then
 * installs this object as the router factory and a lambda as the source of routed images; the
 * destructor puts the services back and clears the lambda, which holds this. A FixedRouter only
 * reports success or the text set by FailChip, while the image comes separately through
 * routedImage, once the chip has a router.
 */
#include "configdata/testing/TestRouting.h"

#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "foundation/Singleton.h"

namespace {

class FixedRouter : public ChipRouter {
public:
    explicit FixedRouter(std::string failure) : failure(std::move(failure)) {}
    void vtSubNetList(const LineArray&, int, int, RoutableModule&) override {}
    void vLutValues(const std::vector<int>&) override {}
    void vIOCellNetList(const LineArray&) override {}
    void vtWireInterConnections(const std::string&) override {}
    int vtRoute() override { return failure.empty() ? 0 : -1; }
    std::string GetFailureText() const override { return failure; }

private:
    std::string failure;
};

} // namespace

FixedImageRouting::FixedImageRouting() {
    RoutingServices& services = Singleton<RoutingServices>::Instance();
    saved = services;
    services.routers = this;
    services.modules = nullptr;
    Singleton<ConfigDataEnvironment>::Instance().routedImage =
        [this](const chip& c) -> std::optional<RoutedImage> {
        if (!c.GetRouter())
            return std::nullopt;
        // A failed routing leaves the null image, as the routers do.
        if (failures.count(c.GetObjectId()))
            return RoutedImage{ConfigRamImage{}, false};
        return RoutedImage{ImageOf(c), false};
    };
}

FixedImageRouting::~FixedImageRouting() {
    Singleton<RoutingServices>::Instance() = saved;
    Singleton<ConfigDataEnvironment>::Instance().routedImage = nullptr;
}

void FixedImageRouting::SetImage(const chip& c, const ConfigRamImage& image) {
    images[c.GetObjectId()] = image;
}

// The message must not be empty, since FixedRouter takes an empty text as success.
void FixedImageRouting::FailChip(const chip& c, const std::string& message) {
    failures[c.GetObjectId()] = message;
}

ConfigRamImage FixedImageRouting::ImageOf(const chip& c) const {
    auto it = images.find(c.GetObjectId());
    return it != images.end() ? it->second : PatternImage(c.GetObjectId());
}

ConfigRamImage FixedImageRouting::PatternImage(int seed) {
    ConfigRamImage img;
    for (int bank = 0; bank < ConfigRamImage::kBanks; ++bank) {
        if (bank >= 10 && bank <= 15)
            continue;
        for (int byte = bank == 0 ? 12 : bank == 1 ? 14 : 0; byte < 32; ++byte) {
            int i = bank * 32 + byte;
            // Thirteen positions of data, then ten of gap, shifted by the seed. With seed 1, byte
            // 21 of bank 0 lies in a gap (22 % 23 = 22) and byte 22 starts a run (23 % 23 = 0)
            // with the value 826 & 0xFF = 0x3A.
            if ((i + seed) % 23 < 13)
                img.bytes[static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>((i * 37 + seed * 11 + 1) & 0xFF);
        }
    }
    return img;
}

std::unique_ptr<ChipRouter> FixedImageRouting::CreateRouter(chip& c) {
    // Noted when the router is made, before vtRoute runs, so failing chips are listed too.
    routed.push_back(c.GetObjectId());
    auto f = failures.find(c.GetObjectId());
    return std::make_unique<FixedRouter>(f == failures.end() ? std::string() : f->second);
}
