// SimulationSampleStore: the simulated value of every stored node at every
// step of the last run (Singleton<SimulationSampleStore>), so that a probe
// put on a node after the run shows its trace (the oscilloscope's refresh).
//
// A node is a contact, by object id; its array is indexed by step number (0 =
// the first step of the run) and owned here. The simulation driver empties the
// store before each run, reserves every array for the whole run before its
// first step (the memory its check counted; pages that are never written are
// never taken from the system) and then grows the arrays in tenths of the run
// within that reservation, so that no array moves while the run goes on.
#pragma once

#include <unordered_map>
#include <vector>

class SimulationSampleStore {
public:
    // The contact's array, made empty when it has none.
    std::vector<double>& GetOrCreate(int contactId) { return arrays[contactId]; }
    // The contact's array, or null.
    const std::vector<double>* Find(int contactId) const {
        const auto it = arrays.find(contactId);
        return it == arrays.end() ? nullptr : &it->second;
    }
    std::vector<double>* Find(int contactId) {
        const auto it = arrays.find(contactId);
        return it == arrays.end() ? nullptr : &it->second;
    }
    // Room for that many values in every array (throws std::bad_alloc).
    void Reserve(std::size_t entries) {
        for (auto& [id, values] : arrays)
            values.reserve(entries);
    }
    // Every array to that many values (new values 0).
    void SetSize(std::size_t entries) {
        for (auto& [id, values] : arrays)
            values.resize(entries, 0.0);
    }
    // The value at a step; false (and nothing stored) outside the array.
    bool Store(int contactId, std::size_t step, double value) {
        const auto it = arrays.find(contactId);
        if (it == arrays.end() || step >= it->second.size())
            return false;
        it->second[step] = value;
        return true;
    }
    void Clear() { arrays.clear(); }
    std::size_t GetCount() const { return arrays.size(); }

private:
    std::unordered_map<int, std::vector<double>> arrays;
};
