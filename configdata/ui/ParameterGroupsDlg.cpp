/*
 * Edits a StateParamGroup through two ordinary widgets, for the name and the chip, and an HTML
 * page that holds the table of ranges. The page is rebuilt whenever the chip changes, and a script
 * added to it reports finished edits, which come back through OnPageEvent. UpdateFromHtml then
 * reads the page asynchronously and writes straight into the group, which is why the constructor
 * keeps a copy of the sets for Cancel. OK runs the same read first and goes on to Finish only if
 * that read succeeded.
 */
#include "configdata/ui/ParameterGroupsDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "configdata/StateDrivenEditing.h"
#include "configdata/StateDrivenGeneration.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"

namespace {

// The page's events: leaving a text input, or Enter in one (its default
// action cancelled), asks the dialog to read the page.
const char* const kPageScript = R"(<script>
document.addEventListener('keydown', function (e) {
  var t = e.target;
  if (t.tagName == 'INPUT' && t.type == 'text' && (e.keyCode == 13 || e.key == 'Enter')) {
    e.preventDefault();
    console.log('kvevent:update:');
  }
}, true);
document.addEventListener('focusout', function (e) {
  var t = e.target;
  if (t.tagName == 'INPUT' && t.type == 'text') console.log('kvevent:update:');
}, true);
</script>)";

// The labels keep their line (a narrow column wrapped them word by word).
const char* const kPageStyle = "<style>td { white-space: nowrap }</style>";

// The page's size, to fit the browser to it.
const char* const kSizeScript =
    "(function(){var b=document.body,d=document.documentElement;"
    "return [Math.max(b.scrollWidth,d.scrollWidth),Math.max(b.scrollHeight,d.scrollHeight)];})()";

// The inputs' values by id and the step types' indexes by name, as JSON.
const char* const kReadScript =
    "(function(){var o={inputs:{},types:{}};"
    "var i=document.getElementsByTagName('input');"
    "for(var k=0;k<i.length;++k)if(i[k].type=='text')o.inputs[i[k].id]=i[k].value;"
    "var s=document.getElementsByTagName('select');"
    "for(var k=0;k<s.length;++k)o.types[s[k].name]=s[k].selectedIndex;"
    "return JSON.stringify(o);})()";

// The result is pasted into a script as an object literal, and the JSON writer's escaping keeps a
// quote or backslash typed by the user from ending a string early.
QString JsonOf(const std::map<std::string, std::string>& values) {
    QJsonObject o;
    for (const auto& [id, text] : values)
        o.insert(QString::fromStdString(id), QString::fromStdString(text));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

ParameterGroupsDlg::ParameterGroupsDlg(StateParamGroup& group, QWidget* parent)
    : HtmlDlgBase(parent), m_group(group) {
    setWindowTitle("CAM Parameter Ranges");
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName("GroupName");
    m_chips = new QComboBox(this);
    m_chips->setObjectName("GroupChip");
    fields->addWidget(new QLabel("Parameter group name:", this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel("Group is for chip:", this), 1, 0);
    fields->addWidget(m_chips, 1, 1);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);
    auto* placeholder = new QFrame(this);
    placeholder->setFrameShape(QFrame::StyledPanel);
    placeholder->setFrameShadow(QFrame::Sunken);
    placeholder->setMinimumSize(620, 320);
    layout->addWidget(placeholder, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &ParameterGroupsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ParameterGroupsDlg::reject);
    layout->addWidget(buttons);

    // Must come before the page can be edited, because each read of the page changes the group in
    // place.
    m_group.GetGroupSets(m_savedSets);
    m_name->setText(QString::fromStdString(m_group.GetGroupName()));
    FillChipCombo();
    // Connected after FillChipCombo, so that choosing the initial chip does not build a page
    // before the browser is in place.
    connect(m_chips, &QComboBox::currentIndexChanged, this, [this] { BuildHtml(); });
    connect(this, &HtmlDlgBase::documentWritten, this, [this] { FitToPage(); });
    PlaceBrowserAt(placeholder);
}

void ParameterGroupsDlg::FillChipCombo() {
    QStringList names;
    for (chip* c : ParameterGroupChips())
        names << QString::fromStdString(c->GetName());
    names.sort(); // the combo lists its names in text order
    m_chips->addItems(names);
    // Without a chip the combo stays on its first name. A chip whose name isn't listed makes
    // findText return -1, which leaves nothing selected.
    if (chip* c = m_group.GetChip())
        m_chips->setCurrentIndex(m_chips->findText(QString::fromStdString(c->GetName())));
}

chip* ParameterGroupsDlg::GetSelectedChip() const {
    return Singleton<ChipManager>::Instance().FindChip(
        ChipFromName(m_chips->currentText().toStdString()));
}

void ParameterGroupsDlg::OnDocumentComplete() {
    BuildHtml();
}

void ParameterGroupsDlg::BuildHtml() {
    std::string html = BuildParameterGroupsHtml(m_group, GetSelectedChip());
    // The last closing tag is searched for, so the script lands at the end of the body. A page
    // without the tag gets it appended, and one without a closing head tag gets the style at the
    // very front.
    const std::size_t end = html.rfind("</body>");
    html.insert(end == std::string::npos ? html.size() : end, kPageScript);
    const std::size_t head = html.find("</head>");
    html.insert(head == std::string::npos ? 0 : head, kPageStyle);
    WriteDocument(html);
}

// What the page lacks in the browser is added to the dialog's own size. With a dialog of 660 by
// 420, a browser of 620 by 320 and a page of 700 by 300, the width grows by 80 to 740 and the
// height stays 420.
void ParameterGroupsDlg::FitToPage() {
    // The dialog grows (never shrinks) until the whole table shows, within the screen.
    RunScript(kSizeScript, [this](const QVariant& result) {
        const QVariantList size = result.toList();
        // A result that isn't the expected pair leaves the size as it is.
        if (size.size() != 2)
            return;
        const QSize page(size[0].toInt() + 4, size[1].toInt() + 4);
        const QSize shown = Browser()->size();
        QSize grown = this->size() + QSize(std::max(0, page.width() - shown.width()),
                                           std::max(0, page.height() - shown.height()));
        if (const QScreen* screen = this->screen())
            grown = grown.boundedTo(screen->availableGeometry().size());
        // Limiting to the screen can make one side smaller than it is now, so expandedTo takes the
        // larger of both for each side and a side never shrinks.
        if (grown.width() > width() || grown.height() > height())
            resize(grown.expandedTo(this->size()));
    });
}

void ParameterGroupsDlg::OnPageEvent(const QString& name, const QString&) {
    if (name == "update")
        UpdateFromHtml();
}

void ParameterGroupsDlg::UpdateFromHtml(std::function<void(bool ok)> then) {
    // Before the page is written there is nothing to read. This counts as success, so that OK is
    // not held up.
    if (!IsDocumentWritten()) {
        if (then)
            then(true);
        return;
    }
    // A count and not a flag, because a second read can start before the first has answered, for
    // example when a click on OK also takes the focus from an input.
    ++m_pending;
    // The answer comes after this method has returned, so the callback is captured by value.
    RunScript(kReadScript, [this, then](const QVariant& result) {
        const QJsonObject o = QJsonDocument::fromJson(result.toString().toUtf8()).object();
        ParameterFormValues values;
        const QJsonObject inputs = o.value("inputs").toObject();
        for (auto it = inputs.begin(); it != inputs.end(); ++it)
            values.inputs[it.key().toStdString()] = it.value().toString().toStdString();
        const QJsonObject types = o.value("types").toObject();
        for (auto it = types.begin(); it != types.end(); ++it)
            values.stepTypes[it.key().toStdString()] = it.value().toInt();
        // Uses the chip selected when the answer arrives, not when the read was started.
        const ParameterFormUpdate update =
            UpdateParameterGroups(m_group, GetSelectedChip(), values);
        // The values and counts of the items read so far are shown.
        // An input typed into since it was read keeps what was typed; the input
        // with the focus that gets a new value has it selected, so that typing
        // replaces it.
        RunScript(QString("(function(){var u=%1,s=%2,r=%3,a=document.activeElement,k,e;"
                          "for(k in u){e=document.getElementById(k);"
                          "if(!e||(k in r&&e.value!=r[k])||e.value==u[k])continue;"
                          "e.value=u[k];if(e==a)e.select();}"
                          "for(k in s){e=document.getElementById(k);if(e)e.textContent=s[k];}"
                          "})()")
                      .arg(JsonOf(update.inputs), JsonOf(update.spans), JsonOf(values.inputs)));
        // Lowered before the prompt is shown, so IsIdle is already true while the message box
        // waits for the user.
        --m_pending;
        if (!update.ok()) {
            ShowMessageBox(update.prompt, kStateDrivenCaption, kMbOk | kMbIconExclamation, this);
            Browser()->setFocus();
        }
        // Runs before the signal, so a listener of pageRead finds an accepted dialog already
        // finished.
        if (then)
            then(update.ok());
        emit pageRead(update.ok());
    });
}

void ParameterGroupsDlg::accept() {
    // A second OK during the read would start another one and could finish the dialog twice.
    if (m_accepting)
        return;
    m_accepting = true;
    UpdateFromHtml([this](bool ok) {
        // Cleared before Finish, so that after a refused name the user can correct it and press OK
        // again.
        m_accepting = false;
        if (ok)
            Finish();
    });
}

void ParameterGroupsDlg::Finish() {
    // An empty text means the group took the name and the chip. Otherwise the dialog stays open
    // with the ranges already read into the group.
    const std::string refusal =
        AcceptParameterGroup(m_group, m_name->text().toStdString(), GetSelectedChip());
    if (!refusal.empty()) {
        ShowMessageBox(refusal, kStateDrivenCaption, kMbOk, this);
        return;
    }
    // Calls the base class directly, since this class's own accept would read the page again.
    HtmlDlgBase::accept();
}

void ParameterGroupsDlg::reject() {
    // Only the sets need putting back, because the name and the chip are not handed over until
    // Finish.
    m_group.SetGroupSets(m_savedSets);
    HtmlDlgBase::reject();
}
