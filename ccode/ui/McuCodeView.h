// McuCodeView: the C functions of one CAM, or of one CAM type's merged code,
// as a scrolling column of variables, each a titled group with one check box
// per function. A function's text is drawn in the display manager's colours
// and fonts: the return type, "name ( ", the parameters and " )" (data types in
// colour 7 when HighlightParams is on, name and parentheses bold when
// ShowBoldFace is on, the parameter names only when ShowArguments is on, the
// template token prefixes removed), and above its box the description as a
// comment, "/* ... */", in colour 5 when ShowDescription is on. RefreshAll reads every box from its
// variable's enable state, CommitAll writes every box back (a box left mixed changes nothing).
// Without variables the view shows its message ("CAM contains no C Code"
// until another is set).
#pragma once

#include <QScrollArea>

#include <string>
#include <vector>

#include "ccode/McuDisplayManager.h"

class McuFunction;
class McuVariable;
class QCheckBox;
class QLabel;
class QVBoxLayout;

class McuCodeView : public QScrollArea, public McuDisplayObserver {
    Q_OBJECT
public:
    explicit McuCodeView(QWidget* parent = nullptr);
    ~McuCodeView() override;

    void AddVariable(McuVariable* variable);
    void SetMessage(const std::string& text);
    const std::string& GetMessage() const { return m_message; }
    // Orders the variables by name (equal names keep their order).
    void SortVariables();
    void RefreshAll();
    void CommitAll();

    struct FunctionBox {
        McuVariable* variable;
        McuFunction* function;
        QCheckBox* box;
        QLabel* text;        // rich text in the scheme's colours
        QLabel* description; // "/* ... */"
    };
    const std::vector<FunctionBox>& Boxes() const { return m_boxes; }
    std::vector<std::string> VariableNames() const;

    // The function's text as shown (HTML), from the current scheme and flags.
    static std::string FunctionHtml(const McuFunction& f);
    static std::string DescriptionText(const McuFunction& f);

    void OnDisplaySchemeChanged() override;

private:
    void Layout();

    QWidget* m_inner = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_messageLabel = nullptr;
    std::string m_message = "CAM contains no C Code";
    std::vector<McuVariable*> m_variables;
    std::vector<FunctionBox> m_boxes;
    std::vector<QWidget*> m_groups; // one per variable, in m_variables' order
};
