// The C code browser: a tree of the circuit's CAMs grouped by a scheme
// ("Instance Name", "CAM Type", "Chip Name"), each tree item owning the view
// shown for it in the view area beside the tree, and the dialogs over it:
//   McuSettingsDlg ("CAM C Code Functions")  the tree, Group By, "Only show
//       programmable items.", Display Options...; OK keeps what the views
//       wrote into the CAMs' C code, Cancel gives every CAM back the function
//       states it had when the dialog opened;
//   McuDisplayDlg ("C Code Display Options")  four of the display flags;
//   McuModuleSettingsDlg ("\"<CAM>\" C Code Functions")  one CAM's functions,
//       written into the CAM on OK only (a CAM on a chip that is not
//       reconfigurable shows "Cannot display C Code:    Chip not
//       Reconfigurable" and OK writes nothing).
//
// Items (McuTreeItem): a CAM instance (its functions, scheme 0), a CAM type
// (the merged functions of its CAMs, scheme 1: a function on in some CAMs and
// off in others shows mixed and, left mixed, keeps each CAM's own state), the
// headers "Instance Name", "CAM Type", "Chip Name" (one box per member) and a
// chip ("Generate CAM C Code" for all its CAMs), scheme 2. An item reads the
// CAMs' states into its view when it gains the selection and writes the view
// back when it loses it. A CAM qualifies when its current variable list holds
// a variable, or always when OnlyShowProgrammable is off; a CAM on a chip that
// is not reconfigurable is shown with disabled boxes.
#pragma once

#include <QDialog>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ccode/ui/McuUiContext.h"

class CAMg;
class McuCheckView;
class McuCodeView;
class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class chip;

using McuCamList = std::vector<CAMg*>;

class McuTreeItem {
public:
    virtual ~McuTreeItem() = default;
    virtual void Select(bool selected) = 0;
    // The view of the item (a code view or a check view).
    virtual QWidget* View() const = 0;
};

class McuModuleTree;

// One level of a grouping scheme.
class McuTreeSchemeNode {
public:
    explicit McuTreeSchemeNode(bool header) : m_header(header) {}
    virtual ~McuTreeSchemeNode() = default;
    virtual void Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) = 0;
    void AddChild(std::unique_ptr<McuTreeSchemeNode> node) {
        m_children.push_back(std::move(node));
    }

protected:
    void BuildChildren(McuModuleTree& tree, QTreeWidgetItem* item, const McuCamList& cams);
    bool m_header;
    std::vector<std::unique_ptr<McuTreeSchemeNode>> m_children;
};

class McuInstanceNode : public McuTreeSchemeNode {
public:
    using McuTreeSchemeNode::McuTreeSchemeNode;
    void Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) override;
};

class McuTypeNode : public McuTreeSchemeNode {
public:
    using McuTreeSchemeNode::McuTreeSchemeNode;
    void Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) override;
};

class McuChipNode : public McuTreeSchemeNode {
public:
    using McuTreeSchemeNode::McuTreeSchemeNode;
    void Build(McuModuleTree& tree, QTreeWidgetItem* parent, const McuCamList& cams) override;
};

class McuTreeScheme {
public:
    explicit McuTreeScheme(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const { return m_name; }
    void AddNode(std::unique_ptr<McuTreeSchemeNode> node) { m_nodes.push_back(std::move(node)); }
    const std::vector<std::unique_ptr<McuTreeSchemeNode>>& Nodes() const { return m_nodes; }

private:
    std::string m_name;
    std::vector<std::unique_ptr<McuTreeSchemeNode>> m_nodes;
};

class McuModuleTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit McuModuleTree(QWidget* parent = nullptr);
    ~McuModuleTree() override;

    // The CAMs of the circuit are taken once; the views go into the area.
    void Init(QStackedWidget* viewArea);
    void AddScheme(std::unique_ptr<McuTreeScheme> scheme);
    void LoadScheme(const std::string& name);
    void Reload();
    const std::string& GetMessage() const { return m_message; }
    const McuTreeScheme* CurrentScheme() const { return m_current; }

    // For the nodes: a new item under parent (sorted by text unless a header),
    // owning its item object.
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, const std::string& text,
                            std::unique_ptr<McuTreeItem> item, bool header);
    QStackedWidget* ViewArea() const { return m_viewArea; }
    McuTreeItem* ItemOf(QTreeWidgetItem* item) const;

private:
    void ShowMessage(const std::string& text);
    void OnCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);
    void Clear();

    std::map<std::string, std::unique_ptr<McuTreeScheme>> m_schemes;
    McuTreeScheme* m_current = nullptr;
    McuCamList m_cams;
    QStackedWidget* m_viewArea = nullptr;
    QLabel* m_messageView = nullptr;
    std::string m_message;
    std::map<QTreeWidgetItem*, std::unique_ptr<McuTreeItem>> m_items;
};

class McuDisplayDlg : public QDialog {
    Q_OBJECT
public:
    explicit McuDisplayDlg(QWidget* parent = nullptr);
    void accept() override;

private:
    QCheckBox* m_bold = nullptr;
    QCheckBox* m_description = nullptr;
    QCheckBox* m_arguments = nullptr;
    QCheckBox* m_highlight = nullptr;
};

class McuSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit McuSettingsDlg(const McuUiContext& context);

    void OnGroupBy();
    void OnOnlyProgrammable();
    void OnDisplayOptions();
    void accept() override;
    void reject() override;

    McuModuleTree& Tree() const { return *m_tree; }
    QComboBox& GroupBy() const { return *m_groupBy; }

private:
    void SaveMethodStates();
    void RestoreMethodStates();

    McuUiContext m_context;
    McuModuleTree* m_tree = nullptr;
    QComboBox* m_groupBy = nullptr;
    QCheckBox* m_onlyProgrammable = nullptr;
    QStackedWidget* m_viewArea = nullptr;
    std::map<int, std::string> m_snapshot; // CAM object id -> method state text
};

class McuModuleSettingsDlg : public QDialog {
    Q_OBJECT
public:
    McuModuleSettingsDlg(CAMg& cam, const McuUiContext& context);
    void accept() override;
    McuCodeView& View() const { return *m_view; }

private:
    McuUiContext m_context;
    McuCodeView* m_view = nullptr;
};
