// ChecksUi: the design checks in the program, bound to the command table:
//   33160 Check Sheet... (F4)        the check sheet (checks/ui/CheckSheetDlg.h)
//   38187 Design Report (.htm)       the HTML design report written to a file,
//                                    its pictures as PNG files beside it
//   57607 Print... (Ctrl+P)          the report printed with the print dialog
//   57608 (direct print)             the report printed without a dialog
//   57609 Print Preview              the report's print preview
// It installs the design checks' window side: the meters' and markers'
// bitmaps, the meters' display colours, the check sheet's refresh whenever
// the document is modified or a circuit has been shown, the markers'
// repaint after every run of the rules, and the sheet's end when the main
// window closes. The report's pictures are drawn by the view's own painter
// onto an image (white with the printing colours, or black, as the view's
// clipboard picture).
#pragma once

#include <QObject>

#include <memory>
#include <string>

class CKD20App;
class CheckSheetDlg;
class CommandTable;
class HtmlPrinter;

class ChecksUi : public QObject {
    Q_OBJECT
public:
    explicit ChecksUi(CKD20App& app);
    ~ChecksUi() override;

    void Bind(CommandTable& commands);
    CheckSheetDlg& Sheet() const { return *m_sheet; }

    void ShowCheckSheet();
    // Design Report (.htm): asks for the file, writes the report and its pictures.
    void ExportReport();
    void PrintReport(bool withDialog);
    void PreviewReport();
    // The report with its pictures in the folder (empty: temporary files);
    // missing gets the warning about pictures that could not be written.
    std::string MakeReport(const std::string& folder, const std::string& title,
                           std::string& missing);
    // The export's proposed path: the circuit's path with ".htm" for a final
    // ".kd2" (any case).
    static std::string ProposedReportPath(const std::string& circuitPath);

private:
    // The report (temporary pictures) handed to the printer, the status bar
    // saying so meanwhile.
    HtmlPrinter& PrepareReportForPrinter(const std::string& status);
    void SetStatus(const std::string& text);
    std::string MainWindowText() const;

    CKD20App& m_app;
    std::shared_ptr<CheckSheetDlg> m_sheet; // the selection's listener holds it weakly
};
