/*
 * Shows one framed group per variable, with a check box, a coloured prototype and a description
 * for each of its functions. AddVariable builds the widgets, RefreshAll loads the function states
 * into the boxes and CommitAll writes them back, so a refresh has to come before a commit. The
 * view keeps the variable and function pointers and reads through them again on every restyling,
 * so they must stay valid as long as the view is in use.
 */
#include "ccode/ui/McuCodeView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

#include "ccode/McuCode.h"
#include "ccode/McuFunction.h"
#include "ccode/McuTokens.h"
#include "ccode/ui/McuQtStyle.h"
#include "foundation/Singleton.h"

namespace {

std::string Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// Escapes the text itself, so callers pass raw text; text already escaped would show its entities
// literally.
std::string Coloured(const std::string& text, const McuColor& c) {
    return "<span style=\"color:" + McuColorName(c).toStdString() + "\">" + Escaped(text) +
           "</span>";
}

} // namespace

McuCodeView::McuCodeView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::Box);
    m_inner = new QWidget;
    m_layout = new QVBoxLayout(m_inner);
    m_messageLabel = new QLabel(m_inner);
    m_messageLabel->setObjectName("Message");
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_messageLabel);
    m_layout->addStretch();
    setWidget(m_inner);
    Singleton<McuDisplayManager>::Instance().AddObserver(this);
    OnDisplaySchemeChanged();
}

McuCodeView::~McuCodeView() {
    Singleton<McuDisplayManager>::Instance().RemoveObserver(this);
}

// Builds the prototype as rich text from the display flags in force at the call. A function Start
// returning void with one int parameter x reads "void Start ( int x )", or "void Start ( int )"
// when showArguments is off. With highlightParams off, the types take the same colour as the name.
std::string McuCodeView::FunctionHtml(const McuFunction& f) {
    const McuDisplayManager& d = Singleton<McuDisplayManager>::Instance();
    const McuColor plain = d.GetColor(kMcuColorMethod);
    const McuColor type = d.highlightParams ? d.GetColor(kMcuColorDataType) : plain;
    // Runs as the method text draws them: the bold font (ShowBoldFace) for the
    // name and its parentheses, the type colour for the data types, the
    // template token prefixes removed.
    auto run = [](const std::string& text, const McuColor& c, bool bold) {
        const std::string r = Coloured(McuStripTokenPrefixes(text), c);
        return bold ? "<b>" + r + "</b>" : r;
    };
    const bool bold = d.showBoldFace;
    std::string html = run(f.GetReturnType() + " ", type, false);
    html += run(f.GetName() + " ( ", plain, bold);
    for (int i = 0; i < f.GetParameterCount(); ++i) {
        std::string t, n;
        f.GetParameter(i, t, n);
        html += run(t, type, false);
        if (!n.empty() && d.showArguments)
            html += run(" " + n, plain, false);
        if (i + 1 < f.GetParameterCount())
            html += run(", ", plain, false);
    }
    html += run(" )", plain, bold);
    return html;
}

std::string McuCodeView::DescriptionText(const McuFunction& f) {
    // "/* ", the words, "*/" (the label wraps it at word boundaries).
    std::string text = "/* ";
    std::istringstream words(McuStripTokenPrefixes(f.GetDescription()));
    std::string word;
    while (words >> word)
        text += word + " ";
    return text + "*/";
}

void McuCodeView::AddVariable(McuVariable* variable) {
    if (!variable)
        return;
    auto* group = new QGroupBox(QString::fromStdString(variable->GetName()), m_inner);
    group->setObjectName(QString::fromStdString(variable->GetName()));
    auto* rows = new QVBoxLayout(group);
    for (McuFunction* f : variable->GetFunctions()) {
        auto* row = new QHBoxLayout;
        auto* box = new QCheckBox(group);
        box->setObjectName(QString::fromStdString(variable->GetName() + "." + f->GetName()));
        auto* description = new QLabel(group);
        description->setWordWrap(true);
        auto* text = new QLabel(group);
        text->setTextFormat(Qt::RichText);
        row->addWidget(box, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        rows->addWidget(description);
        rows->addLayout(row);
        // The boxes start unchecked and the labels empty: RefreshAll supplies the states, and the
        // restyling at the end of this method fills in the texts.
        m_boxes.push_back({variable, f, box, text, description});
    }
    // m_variables and m_groups run in parallel, so entry i of one belongs to entry i of the other
    // and both must grow together.
    m_variables.push_back(variable);
    m_groups.push_back(group);
    Layout();
    OnDisplaySchemeChanged();
}

void McuCodeView::SetMessage(const std::string& text) {
    m_message = text;
    Layout();
}

void McuCodeView::SortVariables() {
    // Sorts indices instead of either vector, so that variables and groups move together: names
    // "B", "A" give the order 1, 0, which is then applied to both. m_boxes needs no reordering,
    // since each entry carries its own pointers.
    std::vector<std::size_t> order(m_variables.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return m_variables[a]->GetName() < m_variables[b]->GetName();
    });
    std::vector<McuVariable*> variables;
    std::vector<QWidget*> groups;
    for (std::size_t i : order) {
        variables.push_back(m_variables[i]);
        groups.push_back(m_groups[i]);
    }
    m_variables = variables;
    m_groups = groups;
    Layout();
}

std::vector<std::string> McuCodeView::VariableNames() const {
    std::vector<std::string> names;
    for (const McuVariable* v : m_variables)
        names.push_back(v->GetName());
    return names;
}

void McuCodeView::Layout() {
    for (QWidget* g : m_groups)
        m_layout->removeWidget(g);
    // Groups go in from index 0, ahead of the message label and the stretch. The label is visible
    // only while there are no groups, though its text is kept up to date either way.
    int at = 0;
    for (QWidget* g : m_groups)
        m_layout->insertWidget(at++, g);
    m_messageLabel->setText(QString::fromStdString(m_message));
    m_messageLabel->setVisible(m_groups.empty());
}

void McuCodeView::RefreshAll() {
    for (const FunctionBox& b : m_boxes) {
        const int state = b.variable->GetFunctionState(*b.function);
        // Three-state mode follows the state just read, so the user can choose partly checked only
        // for a function that was mixed at the last refresh.
        b.box->setTristate(state == 2);
        b.box->setCheckState(state == 2   ? Qt::PartiallyChecked
                             : state == 1 ? Qt::Checked
                                          : Qt::Unchecked);
    }
}

void McuCodeView::CommitAll() {
    for (const FunctionBox& b : m_boxes) {
        const Qt::CheckState s = b.box->checkState();
        // A mixed box has no single value to write, so the variable is left untouched. Commit
        // before any refresh would write 0 for every function, as new boxes are unchecked.
        if (s == Qt::PartiallyChecked)
            continue;
        b.variable->SetFunctionState(*b.function, s == Qt::Checked ? 1 : 0);
    }
}

void McuCodeView::OnDisplaySchemeChanged() {
    const McuDisplayManager& d = Singleton<McuDisplayManager>::Instance();
    setStyleSheet(QString("QScrollArea, QGroupBox, QWidget { background: %1; }"
                          "QGroupBox { color: %2; border: 1px solid %3; margin-top: 1.2em; }")
                      .arg(McuColorName(d.GetColor(kMcuColorBackground)),
                           McuColorName(d.GetColor(kMcuColorGroupTitle)),
                           McuColorName(d.GetColor(kMcuColorGroupFrame))));
    m_messageLabel->setFont(McuQFont(d.GetFont(kMcuFontMessage)));
    m_messageLabel->setStyleSheet(
        QString("color: %1;").arg(McuColorName(d.GetColor(kMcuColorMessage))));
    for (QWidget* g : m_groups)
        g->setFont(McuQFont(d.GetFont(kMcuFontGroupTitle)));
    for (const FunctionBox& b : m_boxes) {
        b.text->setFont(McuQFont(d.GetFont(kMcuFontMethod)));
        // The colours and flags are baked into the HTML, so a scheme change has to rebuild the
        // text as well as set the font.
        b.text->setText(QString::fromStdString(FunctionHtml(*b.function)));
        b.description->setFont(McuQFont(d.GetFont(kMcuFontMethod)));
        b.description->setStyleSheet(
            QString("color: %1;").arg(McuColorName(d.GetColor(kMcuColorDescription))));
        b.description->setText(QString::fromStdString(DescriptionText(*b.function)));
        b.description->setVisible(d.showDescription);
    }
}
