// What the verbs of kd2 in other files share with Kd2Tool.cpp: the opening of
// a circuit file into a headless session (the program's start-up services,
// the model's messages on the error stream), and the check and report verbs
// (CheckVerbs.cpp).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

class SchematicSheet;

// Opens the file (its load report and notice printed as "kd2 info" prints
// them) and runs the work on the session's sheet; 1 when it does not open,
// else the work's result.
int WithOpenCircuit(const std::string& path, std::ostream& out, std::ostream& err,
                    const std::function<int(SchematicSheet&)>& work);

// The design checks for a verb's lifetime: the circuit file's design-rule
// section is read (and its damage named in the notice) as KD20's open reads it.
struct DesignChecksInstalled {
    DesignChecksInstalled();
    ~DesignChecksInstalled();
    DesignChecksInstalled(const DesignChecksInstalled&) = delete;
    DesignChecksInstalled& operator=(const DesignChecksInstalled&) = delete;
};

// kd2 check FILE.kd2 and kd2 report FILE.kd2 OUT.htm (docs/kd2.md).
int RunCheckVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunReportVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
