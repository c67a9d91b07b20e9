// The C code library template and its engine: each generation reads the
// template (a C text among the program's resources, ccode/library/) into its
// groups of library calls (McuApi, McuApiCallGroup, McuApiCall), decides
// which calls are included and expands them: conditional blocks kept or
// dropped, tokens rewritten into output names.
//
// Template text (carriage returns are ignored):
//   //BEGINGROUP <group name>
//   //BEGINFUNCTION
//   //ApiOutputCondition[Name]   all must hold for the call to be included
//   //ApiProperty[CAMInstanceFunction]   CAM code calls it without its cam argument
//   //ApiDependency[Name]        the data tables the call needs
//   /* comment */
//   ResultType Name(parameters)
//   {
//      body, with //ApiBeginCondition[Name] .. //ApiEndCondition blocks (nesting)
//   }
//   //ENDFUNCTION
//   //ENDGROUP
// Text outside groups (banners) is ignored.
//
// Conditions (a leading "!" negates): AutoGrowEnabled (a chip of the options
// grows its buffer), PrimaryConfigEnabled (a chip has primary output on),
// ReconfigEnabled (a chip entry of the file model has modules or needs clock
// code), CRC16Enabled, FastCRC16Enabled (CRC16 mode not None / Speed
// Optimized), ClockFunctionsEnabled (a dynamic chip has clock management on),
// RequiredByCAM (the call is in the required set); any other name is false.
// Dependencies: CoreClockAPI 0, IOMuxPadAPI 1, CabFromCAM 2, CabClockSelect 3,
// other 4.
//
// Expanding a call rewrites its declaration, comment and body: conditional
// blocks, then DataType::, EnumType:: and member tokens (McuApiTypes.h), then
// ApiData:: names, then ApiCall:: names (each a required call unless it is the
// call itself). The included calls are expanded until no further call is
// pulled in, whatever their order in the template.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

class McuApiCall;
class McuGeneration;

enum McuApiConditionType : int {
    kAutoGrowEnabled = 0,
    kPrimaryConfigEnabled = 1,
    kReconfigEnabled = 2,
    kCRC16Enabled = 3,
    kFastCRC16Enabled = 4,
    kClockFunctionsEnabled = 5,
    kUnknownCondition = 6,
};

enum McuApiDependencyKind : int {
    kCoreClockAPI = 0,
    kIOMuxPadAPI = 1,
    kCabFromCAM = 2,
    kCabClockSelect = 3,
    kUnknownDependency = 4,
};

// The value of a condition type for the generation's file model and options.
bool EvaluateMcuCondition(const McuGeneration& generation, int type);

class McuApiCondition {
public:
    explicit McuApiCondition(int type) : m_type(type) {}
    virtual ~McuApiCondition() = default;
    virtual bool Evaluate(const McuGeneration& generation) const {
        return EvaluateMcuCondition(generation, m_type);
    }
    int GetType() const { return m_type; }

protected:
    int m_type;
};

// An output condition of a call, or the condition of a block in its text.
class McuApiOutputCondition : public McuApiCondition {
public:
    // From the name as the template writes it ("!AutoGrowEnabled").
    McuApiOutputCondition(const std::string& name, const McuApiCall* owner);
    bool Evaluate(const McuGeneration& generation) const override;
    bool IsNegated() const { return m_negate; }
    int GetMode() const { return m_mode; } // 0 condition type, 1 RequiredByCAM

private:
    bool m_negate = false;
    int m_mode = 0;
    const McuApiCall* m_owner;
};

struct McuApiDependency {
    int kind = kUnknownDependency;
    static McuApiDependency FromName(const std::string& name);
};

struct McuApiProperties {
    static constexpr int kCAMInstanceFunction = 0;
    std::set<int> kinds;
    bool Has(int kind) const { return kinds.count(kind) != 0; }
};

class McuApiDependencyManager {
public:
    virtual ~McuApiDependencyManager() = default;
    void Add(int kind) { m_kinds.insert(kind); }
    bool Contains(int kind) const { return m_kinds.count(kind) != 0; }

private:
    std::set<int> m_kinds;
};

// A call of the library, read and expanded within one generation.
class McuApiCall {
public:
    explicit McuApiCall(McuGeneration& generation) : m_generation(generation) {}
    virtual ~McuApiCall() = default;
    void Parse(std::string text);
    // Rewrites declaration, comment and body (see above).
    void Expand();
    void AddDependencies() const;
    bool IsIncluded() const;
    bool HasDependency(int kind) const;

    const std::string& GetName() const { return m_name; }
    const std::string& GetComment() const { return m_comment; }
    const std::string& GetDeclaration() const { return m_declaration; }
    const std::string& GetBody() const { return m_body; }
    const std::string& GetExpandedComment() const { return m_expandedComment; }
    const std::string& GetExpandedDeclaration() const { return m_expandedDeclaration; }
    const std::vector<std::string>& GetBodyLines() const { return m_bodyLines; }
    const McuApiProperties& GetProperties() const { return m_properties; }
    const std::vector<McuApiDependency>& GetDependencies() const { return m_dependencies; }
    const std::vector<std::unique_ptr<McuApiOutputCondition>>& GetOutputConditions() const {
        return m_outputConditions;
    }

    // The rewriting of one text of this call (public for the tests).
    std::string Rewrite(std::string text) const;

private:
    McuGeneration& m_generation;
    std::string m_name;
    std::string m_expandedComment;
    std::string m_comment;
    std::string m_declaration;
    std::string m_expandedDeclaration;
    std::string m_body;
    std::vector<std::string> m_bodyLines;
    std::vector<McuApiDependency> m_dependencies;
    McuApiProperties m_properties;
    std::vector<std::unique_ptr<McuApiOutputCondition>> m_outputConditions;
};

class McuApiCallGroup {
public:
    explicit McuApiCallGroup(McuGeneration& generation) : m_generation(generation) {}
    virtual ~McuApiCallGroup() = default;
    void Parse(std::string text);
    const std::string& GetName() const { return m_name; }
    const std::vector<std::unique_ptr<McuApiCall>>& GetCalls() const { return m_calls; }
    bool AnyIncluded() const;
    McuApiCall* Contains(const std::string& name) const;

private:
    McuGeneration& m_generation;
    std::string m_name;
    std::vector<std::unique_ptr<McuApiCall>> m_calls;
};

// The library of one generation (McuGeneration::api), read from the
// program's template as it is made.
class McuApi {
public:
    explicit McuApi(McuGeneration& generation);
    virtual ~McuApi() = default;

    // Replaces the library by the one of the text (the program's template is
    // read at construction; tests load their own).
    void ParseLibrary(std::string text);
    const std::vector<std::unique_ptr<McuApiCallGroup>>& GetGroups() const { return m_groups; }

    struct Found {
        McuApiCall* call = nullptr;
        std::string group;
    };
    Found FindCall(const std::string& name) const;
    bool HasCall(const std::string& name) const { return FindCall(name).call != nullptr; }

    void RequireCall(const std::string& name) { m_required.insert(name); }
    bool IsRequiredByCam(const std::string& name) const { return m_required.count(name) != 0; }

    void RegisterDataNames();
    void RegisterCallNames();
    // Expands every included call, again while expanding pulls in further calls.
    void ExpandCalls();
    void CollectDependencies();

    static const std::vector<std::string>& DataNames();

private:
    McuGeneration& m_generation;
    std::vector<std::unique_ptr<McuApiCallGroup>> m_groups;
    std::set<std::string> m_required;
    std::set<const McuApiCall*> m_expanded;
};

// The C code library template of the program (ccode/library/ApiLibrary.c).
const std::string& McuLibraryTemplate();
