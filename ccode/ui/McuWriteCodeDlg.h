// McuWriteCodeDlg ("Generate C Code"): the four base names of the C files, the
// folder they go to (the circuit file's folder or one the user picked), the
// generation options and the CAM function selection, and Generate.
//
// Opening copies the options' output-file record into the fields; the circuit
// folder is the document's folder, or the profile's last folder for a circuit
// never saved (made on disk when missing). Generate and Close store the fields
// into the record (the output folder is the circuit folder or the chosen one);
// Generate then runs the generator (McuFileWriter::OnGenerate: the replace
// question, the files, the result box) and stays open; Close marks the
// document modified when the flag, a base name or the chosen folder differs
// from what the dialog opened with (also when a Generate stored it first).
// Escape stores nothing. Object names of the fields: "ApiHeader",
// "ApiSource", "CamHeader", "CamSource", "CircuitDirectory",
// "SpecifiedDirectory", radio buttons "UseCircuitDirectory" and
// "UseSpecifiedDirectory".
#pragma once

#include <QDialog>

#include <functional>

#include "ccode/McuFileCodeOptions.h"
#include "ccode/McuFileWriter.h"
#include "ccode/ui/McuUiContext.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class McuWriteCodeDlg : public QDialog {
    Q_OBJECT
public:
    explicit McuWriteCodeDlg(const McuUiContext& context);

    void OnGenerate();
    void OnOK();
    void OnBrowse();
    void OnDirectoryChoice();
    void OnCamFunctions();
    void OnGenerationOptions();
    void StoreSettings();
    std::string GetCircuitDirectory() const;

    McuFileWriter& Writer() { return m_writer; }
    const McuGenerationResult& LastResult() const { return m_lastResult; }

private:
    void OnInitDialog();

    McuUiContext m_context;
    McuFileWriter m_writer;
    McuGenerationResult m_lastResult;
    McuOutputFiles m_opened; // the record when the dialog opened
    QLineEdit* m_circuitDir = nullptr;
    QLineEdit* m_specifiedDir = nullptr;
    QLineEdit* m_camHeader = nullptr;
    QLineEdit* m_camSource = nullptr;
    QLineEdit* m_apiHeader = nullptr;
    QLineEdit* m_apiSource = nullptr;
    QRadioButton* m_useCircuit = nullptr;
    QRadioButton* m_useSpecified = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_camFunctions = nullptr;
};
