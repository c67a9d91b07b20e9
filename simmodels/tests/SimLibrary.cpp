#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace simtest {

const Library& Lib() {
    static const Library lib = [] {
        const std::string path = std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
            std::abort();
        }
        Library l{reinterpret_cast<SimExecuteFunctionProc>(dlsym(handle, KD20SIM_EXECUTE_FUNCTION)),
                  reinterpret_cast<SimFindFunctionIdProc>(dlsym(handle, KD20SIM_FIND_FUNCTION_ID))};
        if (!l.execute || !l.find)
            std::abort();
        return l;
    }();
    return lib;
}

std::string Exec(int id, const std::string& inputs, const Texts& texts) {
    std::vector<std::pair<std::string, double>> values;
    std::istringstream words(inputs);
    for (std::string w; words >> w;) {
        const auto eq = w.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "bad input word " << w;
            continue;
        }
        values.emplace_back(w.substr(0, eq), std::strtod(w.c_str() + eq + 1, nullptr));
    }
    std::vector<SimNumericInput> numeric;
    for (const auto& [name, value] : values)
        numeric.push_back({name.c_str(), value});
    std::vector<SimTextInput> text;
    for (const auto& [name, value] : texts)
        text.push_back({name.c_str(), value.c_str()});
    const SimNumericInputs n{numeric.data(), numeric.size()};
    const SimTextInputs t{text.data(), text.size()};
    SimResultText r = Lib().execute(id, &n, &t);
    std::string result = r.text ? std::string(r.text, r.length) : std::string();
    SimFreeResultText(&r);
    return result;
}

void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Texts texts;
        if (c.netlist)
            texts.emplace_back("netlist", c.netlist);
        EXPECT_EQ(Exec(c.id, c.inputs, texts), c.expected) << "id " << c.id << ": " << c.what;
    }
}

Feedback::Feedback(int id, std::string fixed, Texts texts, std::vector<std::string> clocks)
    : id_(id), fixed_(std::move(fixed)), texts_(std::move(texts)), clocks_(std::move(clocks)) {}

void Feedback::Init(const std::string& name, double value) {
    history_[name] = {value, value};
}

std::string Feedback::Step(const std::string& inputs) {
    std::ostringstream all;
    all.precision(17);
    all << fixed_;
    for (const std::string& clock : clocks_)
        for (const auto& [name, h] : history_)
            all << ' ' << name << "_CLOCK" << clock << "_1=" << h.first << ' ' << name << "_CLOCK"
                << clock << "_2=" << h.second;
    all << ' ' << inputs;
    const std::string result = Exec(id_, all.str(), texts_);
    for (auto& [name, h] : history_)
        h.second = h.first;
    last_.clear();
    std::istringstream words(result);
    for (std::string name, value; words >> name >> value;) {
        const double v = std::strtod(value.c_str(), nullptr);
        last_[name] = v;
        auto [it, added] = history_.try_emplace(name, v, 0.0);
        it->second.first = v;
    }
    return result;
}

double Feedback::Value(const std::string& name) const {
    const auto it = last_.find(name);
    return it == last_.end() ? 0.0 : it->second;
}

std::string V(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%2.10f", value);
    return buffer;
}

} // namespace simtest
