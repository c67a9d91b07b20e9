#include "pidtool/ui/CircuitOptionsSheet.h"

#include "foundation/RtfMessage.h"
#include "pidtool/PidCircuitBuilder.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

TargetChipPage::TargetChipPage(CPIDDocHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setWindowTitle("Select Target");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Select chip in which to place PID controller:"));
    list_ = new EmptyTextListCtrl;
    list_->setObjectName("id1046");
    list_->setHeaderLabels({"Chip Name", "Type"});
    list_->setColumnWidth(0, 144);
    list_->setColumnWidth(1, 70);
    list_->setSortingEnabled(true);
    list_->sortByColumn(0, Qt::AscendingOrder);
    list_->SetEmptyText("No compatible chips found.");
    v->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton("Add Chip...");
    add_->setObjectName("id1047");
    delete_ = new QPushButton("Delete Chip");
    delete_->setObjectName("id1050");
    buttons->addWidget(add_);
    buttons->addWidget(delete_);
    v->addLayout(buttons);
    v->addWidget(new QLabel("Currently linked to KorvaneDesigner2 circuit:"));
    auto* row = new QHBoxLayout;
    linked_ = new QLineEdit;
    linked_->setObjectName("id1081");
    linked_->setReadOnly(true);
    open_ = new QPushButton("...");
    open_->setObjectName("id1048");
    row->addWidget(linked_);
    row->addWidget(open_);
    v->addLayout(row);
    initialGuid_ = PidCircuitBuilder::Instance().TargetChipGuid();
    // Filling the list asks KD20 for its chips: without its automation the
    // page is disabled ("Delete Chip" stays, and does nothing without a row).
    list_->clear();
    for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(add_),
                       static_cast<QWidget*>(open_), static_cast<QWidget*>(linked_)})
        w->setEnabled(false);
    connect(delete_, &QPushButton::clicked, this, &TargetChipPage::DeleteChip);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (auto* sheet = qobject_cast<QDialog*>(window()))
            sheet->accept();
    });
}

void TargetChipPage::DeleteChip() {
    if (list_->selectedItems().isEmpty())
        return;
    // A row exists only when KD20 listed its chips.
}

bool TargetChipPage::Apply() {
    if (list_->selectedItems().isEmpty()) {
        PidMessageBox("Please create a new chip, or select a chip from the list.", kMbOk);
        return false;
    }
    return true;
}

void TargetChipPage::Cancel() {
    if (!initialGuid_.empty() && PidCircuitBuilder::Instance().TargetChipGuid().empty()) {
        host_.UpdateAllViews(nullptr);
        host_.Doc().SetModifiedFlag();
    }
}

CircuitUpdatePage::CircuitUpdatePage(CPIDDocHost& host, QWidget* parent)
    : QWidget(parent), host_(host) {
    setWindowTitle("Circuit Update");
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel("Disable automatic update of:"));
    pv_ = new QCheckBox("PV input wire");
    pv_->setObjectName("id1043");
    sp_ = new QCheckBox("SP input wire");
    sp_->setObjectName("id1070");
    out_ = new QCheckBox("Output cell");
    out_->setObjectName("id1042");
    for (QCheckBox* c : {pv_, sp_, out_})
        v->addWidget(c);
    v->addStretch();
    const CPIDDoc& d = host_.Doc();
    pv_->setChecked(d.GetNoAutoUpdatePvWire());
    sp_->setChecked(d.GetNoAutoUpdateSpWire());
    out_->setChecked(d.GetNoAutoUpdateOutputCell());
}

void CircuitUpdatePage::Apply() {
    host_.Doc().SetNoAutoUpdate(pv_->isChecked() ? 1 : 0, sp_->isChecked() ? 1 : 0,
                                out_->isChecked() ? 1 : 0);
}

CircuitOptionsSheet::CircuitOptionsSheet(CPIDDocHost& host, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Circuit Options");
    auto* v = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    target_ = new TargetChipPage(host);
    update_ = new CircuitUpdatePage(host);
    tabs->addTab(target_, target_->windowTitle());
    tabs->addTab(update_, update_->windowTitle());
    v->addWidget(tabs);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(box, &QDialogButtonBox::accepted, this, &CircuitOptionsSheet::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CircuitOptionsSheet::reject);
    v->addWidget(box);
}

void CircuitOptionsSheet::accept() {
    if (!target_->Apply())
        return;
    update_->Apply();
    QDialog::accept();
}

void CircuitOptionsSheet::reject() {
    target_->Cancel();
    QDialog::reject();
}
