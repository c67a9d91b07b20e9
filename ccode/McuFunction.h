// The C functions of a CAM type: McuMethod (a parsed signature) and
// McuFunction (one function of a CAM's C code description as the generator
// emits it). Functions are made and owned by the function bank
// (McuFunctionBank.h); everything else points at them.
//
// Signature:  Name ( Type name, Type name ) : ReturnType [;]
// Status of a parse: 0 valid, 1 empty or no "(", 2 nothing before "(", 3 no
// ")" after "(", 5 a comma followed by nothing, 6 nothing or no ":" after ")",
// 7 nothing after ":". A parameter splits at its last blank into type and name
// (a star before the name stays with the name; one word is a type).
//
// Marked tokens of a body:
//   ApiCall::Name(       a library call; its output name, "cam, " inserted after
//                        the "(" when the call takes the CAM instance
//   InternalCall::Name(  a function of the same CAM type; its output name, "cam"
//                        (and ", " when it has parameters) inserted after the "("
//   Component::Name      a resource of the CAM; the type's component identifier
//   DataType::Name       a library type (McuApiTypes.h), like the enumerations
// Declaration: return type, " ", output name, "(DataType::CAM cam", ", " and each
// "type name", ")", then translated like the body.
#pragma once

#include <set>
#include <string>
#include <vector>

class McuApi;
class McuFileType;
class McuGeneration;
class McuNameChecker;

class McuMethod {
public:
    struct Parameter {
        std::string type;
        std::string name;
        bool operator==(const Parameter&) const = default;
    };

    explicit McuMethod(const std::string& text);
    virtual ~McuMethod() = default;

    bool IsValid() const { return m_status == 0; }
    int GetStatus() const { return m_status; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetReturnType() const { return m_returnType; }
    int GetParameterCount() const { return static_cast<int>(m_parameters.size()); }
    // Throws std::out_of_range outside 0 .. count-1.
    void GetParameter(int i, std::string& type, std::string& name) const;
    const std::vector<Parameter>& GetParameters() const { return m_parameters; }

private:
    std::string m_returnType;
    std::string m_name;
    std::vector<Parameter> m_parameters;
    int m_status = 0;
};

class McuFunction {
public:
    McuFunction(const McuMethod& method, const std::string& description, const std::string& body,
                const std::string& group);
    virtual ~McuFunction() = default;

    const std::string& GetName() const { return m_method.GetName(); }
    const std::string& GetReturnType() const { return m_method.GetReturnType(); }
    int GetParameterCount() const { return m_method.GetParameterCount(); }
    void GetParameter(int i, std::string& type, std::string& name) const {
        m_method.GetParameter(i, type, name);
    }
    const McuMethod& GetMethod() const { return m_method; }
    const std::string& GetGroup() const { return m_group; }

    const std::string& GetOutputName() const { return m_outputName; }
    void SetOutputName(const std::string& name) { m_outputName = name; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetBody() const { return m_body; }
    const std::string& GetOutputDescription() const { return m_outputDescription; }
    const std::string& GetDeclaration() const { return m_declaration; }
    const std::vector<std::string>& GetBodyLines() const { return m_bodyLines; }
    int GetInternalCallCount() const { return static_cast<int>(m_internalCalls.size()); }
    McuFunction* GetInternalCall(int i) const { return m_internalCalls.at(std::size_t(i)); }
    const std::set<std::string>& GetComponents() const { return m_components; }
    bool UsesClockApi() const { return m_usesClockApi; }

    // Marks every library call named in the body as required by a CAM (in the
    // generation's library), and notes whether one of them needs the clock
    // tables (UsesClockApi).
    void CollectApiCalls(McuApi& api);
    // The functions of the same group that the body calls (once in its life).
    void CollectInternalCalls();
    // The names after "Component::" (once in its life).
    void CollectComponents();
    // Output description, declaration and body lines, translated with the
    // generation's names.
    void PrepareOutput(McuGeneration& generation, const McuFileType& type);
    // One text translated: library calls, internal calls, components, types, enumerations.
    std::string Translate(McuGeneration& generation, std::string text, const McuFileType& type);

private:
    void ExpandApiCalls(McuGeneration& generation, std::string& text);
    void ExpandInternalCalls(const McuNameChecker& names, std::string& text) const;

    std::vector<std::string> m_bodyLines;
    McuMethod m_method;
    std::string m_description;
    std::string m_outputDescription;
    std::string m_body;
    std::string m_outputName;
    std::string m_group;
    std::string m_declaration;
    bool m_internalCallsCollected = false;
    bool m_componentsCollected = false;
    bool m_usesClockApi = false;
    std::vector<McuFunction*> m_internalCalls;
    std::set<std::string> m_components;
};
