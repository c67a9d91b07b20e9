// The design form: entering a requirement, the refusals and their status texts,
// the change threshold, the filter type and approximation, the pole and chip
// counts, the plot units and the range tooltips.
#include "FilterFixture.h"

#include "filtertool/ui/FilterCommands.h"

#include <QStatusBar>

namespace kfilter {
namespace {

constexpr int kRipple = 1016, kGain = 1019, kAttenuation = 1021, kCentre = 1038,
              kStop = 1036, kInner = 1040, kOuter = 1032;

QString Text(CKorvaneFilterView& view, int id) {
    return view.Edit(id)->text();
}

TEST_F(FilterAppTest, ALowPassRequirementDesignsTheFilter) {
    ASSERT_TRUE(Start());
    EnterParameter(kCentre, "2k");
    EnterParameter(kStop, "8 k");
    EnterParameter(kAttenuation, "45");
    EnterParameter(kRipple, "500m");
    Filter& f = ActiveFilter();
    EXPECT_DOUBLE_EQ(f.CenterFreq, 2000);
    EXPECT_DOUBLE_EQ(f.GetStopBandFreq(), 8000);
    EXPECT_DOUBLE_EQ(f.StopBandAttenuation, 45);
    EXPECT_DOUBLE_EQ(f.PassBandRipple, 0.5);
    EXPECT_TRUE(m_app->Document().IsModified());
    // The boxes show the values with their prefixes.
    EXPECT_EQ(Text(View(), kCentre), "2 k");
    EXPECT_EQ(Text(View(), kRipple), "500 m");
    // The design: the ideal CAM list holds one CAM per section, in order, with the
    // sections' natural frequencies.
    const TransferFunction& tf = f.GetTransferFunction();
    ASSERT_GT(tf.GetSectionCount(), 1);
    const CamPtrArray& cams = View().IdealCams();
    ASSERT_EQ(cams.GetSize(), tf.GetSectionCount());
    for (int i = 0; i < tf.GetSectionCount(); ++i)
        EXPECT_NEAR(cams.GetAt(i).GetRequestedValue("Fo") * 1000,
                    tf.GetBiquad(i).GetNaturalFrequency() / 6.283185307179586, 1e-6)
            << i;
    // Poles and chips per approximation; Bessel only while chosen.
    for (int a = 0; a < 4; ++a) {
        const int poles = f.GetPoleCount(a);
        EXPECT_EQ(qobject_cast<QLineEdit*>(View().Control(1026 + a))->text().toInt(), poles);
        EXPECT_EQ(qobject_cast<QLineEdit*>(View().Control(1043 + a))->text().toInt(),
                  (poles - 1) / 8 + 1);
    }
    EXPECT_EQ(qobject_cast<QLineEdit*>(View().Control(1030))->text(), "-");
    EXPECT_EQ(2 * tf.GetSectionCount() - 1, f.GetPoleCount(0)); // odd order: one first-order
}

TEST_F(FilterAppTest, RefusedEntriesRevertWithTheirMessage) {
    ASSERT_TRUE(Start());
    EnterParameter(kStop, "900");
    EXPECT_DOUBLE_EQ(ActiveFilter().GetStopBandFreq(), 4000);
    EXPECT_EQ(Text(View(), kStop), "4 k");
    EXPECT_EQ(m_app->MainFrame()->statusBar()->currentMessage(),
              "Corner frequency must be less than stop band frequency.");
    EXPECT_FALSE(Records().RecordsStartingWith("beep").empty());
    // An unreadable box counts as 0, which the setter refuses.
    EnterParameter(kAttenuation, "lots");
    EXPECT_DOUBLE_EQ(ActiveFilter().StopBandAttenuation, 30);
    EXPECT_EQ(m_app->MainFrame()->statusBar()->currentMessage(),
              "Pass band ripple must be less than stop band attenuation.");
    EXPECT_TRUE(Boxes().empty()); // refusals show no message box
}

TEST_F(FilterAppTest, SmallChangesDoNothingAndNegativeValuesApply) {
    ASSERT_TRUE(Start());
    EnterParameter(kCentre, "1.0009k"); // below 0.1 %
    EXPECT_DOUBLE_EQ(ActiveFilter().CenterFreq, 1000);
    EXPECT_FALSE(m_app->Document().IsModified());
    EnterParameter(kCentre, "1.0011k"); // above
    EXPECT_DOUBLE_EQ(ActiveFilter().CenterFreq, 1001.1);
    // A negative gain is a change like any other.
    EnterParameter(kGain, "-6");
    EXPECT_DOUBLE_EQ(ActiveFilter().PassBandGain, -6);
    EXPECT_EQ(Text(View(), kGain), "-6 ");
    EnterParameter(kGain, "-6.003");
    EXPECT_DOUBLE_EQ(ActiveFilter().PassBandGain, -6);
    EnterParameter(kGain, "-5.99");
    EXPECT_DOUBLE_EQ(ActiveFilter().PassBandGain, -5.99);
    EnterParameter(kGain, "0");
    EXPECT_DOUBLE_EQ(ActiveFilter().PassBandGain, 0);
}

TEST_F(FilterAppTest, FilterTypeAndApproximationRadios) {
    ASSERT_TRUE(Start());
    // Choosing the radio that is checked changes nothing.
    qobject_cast<QRadioButton*>(View().Control(1000))->click();
    EXPECT_FALSE(m_app->Document().IsModified());
    // Band pass: the width rows with their band-pass labels, the stop row empty.
    qobject_cast<QRadioButton*>(View().Control(1002))->click();
    EXPECT_EQ(ActiveFilter().FilterType, kBandPass);
    EXPECT_TRUE(m_app->Document().IsModified());
    EXPECT_EQ(qobject_cast<QLabel*>(View().Control(1025))->text(), "Pass Band Width");
    EXPECT_EQ(qobject_cast<QLabel*>(View().Control(1033))->text(), "Stop Band Width");
    EXPECT_EQ(qobject_cast<QLabel*>(View().Control(1024))->text(), "Center Frequency");
    EXPECT_EQ(Text(View(), kInner), "250 ");
    EXPECT_EQ(Text(View(), kOuter), "1 k");
    EXPECT_TRUE(Text(View(), kStop).isEmpty());
    EXPECT_FALSE(View().Edit(kStop)->isEnabled());
    EnterParameter(kInner, "300");
    EXPECT_DOUBLE_EQ(ActiveFilter().GetInnerBandwidth(), 300);
    EXPECT_DOUBLE_EQ(ActiveFilter().GetOuterBandwidth(), 1000);
    // Band stop swaps the labels.
    qobject_cast<QRadioButton*>(View().Control(1003))->click();
    EXPECT_EQ(qobject_cast<QLabel*>(View().Control(1025))->text(), "Stop Band Width");
    // Bessel: its row counts while it is chosen.
    qobject_cast<QRadioButton*>(View().Control(1009))->click();
    EXPECT_EQ(ActiveFilter().FilterApproximationType, kBessel);
    EXPECT_NE(qobject_cast<QLineEdit*>(View().Control(1030))->text(), "-");
    // Custom: every box disabled and empty, every count "-", without a new design.
    const std::string before = ActiveFilter().GetTransferFunction().Save("tf", false);
    qobject_cast<QRadioButton*>(View().Control(1010))->click();
    EXPECT_EQ(ActiveFilter().FilterType, kCustom);
    EXPECT_EQ(ActiveFilter().GetTransferFunction().Save("tf", false), before);
    for (int id : {kRipple, kGain, kAttenuation, kCentre, kStop, kInner, kOuter}) {
        EXPECT_FALSE(View().Edit(id)->isEnabled());
        EXPECT_TRUE(Text(View(), id).isEmpty());
    }
    for (int id = 1026; id <= 1030; ++id)
        EXPECT_EQ(qobject_cast<QLineEdit*>(View().Control(id))->text(), "-");
    EXPECT_FALSE(View().Control(1004)->isEnabled());
}

TEST_F(FilterAppTest, PlotUnitsGoIntoTheInstance) {
    ASSERT_TRUE(Start());
    auto* phase = qobject_cast<QComboBox*>(View().Control(1226));
    ASSERT_EQ(phase->count(), 3);
    EXPECT_EQ(phase->itemText(1), "Degrees");
    EXPECT_EQ(phase->currentIndex(), 2); // Off by default
    phase->setCurrentIndex(1);
    emit phase->activated(1);
    EXPECT_EQ(m_app->Document().GetPhaseScaleSettings(-1).Mode, 1);
    EXPECT_TRUE(m_app->Document().IsModified());
    auto* frequency = qobject_cast<QComboBox*>(View().Control(1224));
    frequency->setCurrentIndex(1);
    emit frequency->activated(1);
    FrequencyScaleSettings& f = m_app->Document().GetFrequencyScaleSettings(-1);
    EXPECT_EQ(f.Mode, 1);
    EXPECT_EQ(f.Start, 0); // the linear fit of a low pass starts at 0 Hz
}

TEST_F(FilterAppTest, RangeTooltipsNameTheLimits) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(View().GetParameterTooltip(kRipple),
              "Pass Band Ripple\n\r   Range: .001 dB ~ 30 dB\n\r\n\rTo increase the upper range "
              "limit, increase the Stop Band Attenuation of the filter.");
    EXPECT_EQ(View().GetParameterTooltip(kCentre),
              "Pass Band Frequency\n\r   Range: 100 mHz ~ 4 kHz\n\r\n\rTo increase the upper "
              "range limit, increase the Stop Band Frequency of the filter.");
    EXPECT_EQ(View().GetParameterTooltip(kInner),
              "Inner Band Width\n\r\n\rValid only for band pass and band stop filter "
              "configurations.");
    EXPECT_EQ(View().GetParameterTooltip(1234), "");
    // Focusing a box highlights its lines on the Bode plot and colours it.
    View().Edit(kStop)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Bode().IsParameterHighlighted(kStop));
    EXPECT_EQ(View().Edit(kStop)->palette().color(QPalette::Base), QColor(160, 240, 150));
    EXPECT_EQ(View().Edit(kGain)->palette().color(QPalette::Base), QColor(Qt::white));
}

} // namespace
} // namespace kfilter
