// The notice of the C code dialogs that the circuit carries code its
// library's modules do not (cam/CamLibraryCompare.h): the CAMs by name, said
// where the user generates their C code or the host project.
#pragma once

class QLabel;
class QWidget;

// A word-wrapped label with the notice, object name "ForeignCode"; null when
// every CAM's code is its library's.
QLabel* MakeForeignCodeNotice(QWidget* parent);
