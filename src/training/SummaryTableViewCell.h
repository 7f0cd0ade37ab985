#pragma once

#include "ui_kit/TableView.h"

class AccidentalLabel;
class ColoredProgressView;
class LayoutConstraint;
class QLabel;

// One question of the summary: its answer label, a bar of its score and the score in per cent.
class SummaryTableViewCell final : public TableViewCell {
    Q_OBJECT

public:
    static inline const QString reuseIdentifier = QStringLiteral("summaryCell");
    // The width of the answer label as laid out, for names of a letter and a sign.
    static constexpr double defaultLabelWidth = 40;

    explicit SummaryTableViewCell(QWidget* parent = nullptr);

    [[nodiscard]] AccidentalLabel* noteLabel() const { return noteLabel_; }
    // The width of noteLabel.
    [[nodiscard]] LayoutConstraint* leftLabelWidthConstraint() const { return leftLabelWidthConstraint_; }
    [[nodiscard]] ColoredProgressView* progressView() const { return progressView_; }
    [[nodiscard]] QLabel* percentLabel() const { return percentLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    AccidentalLabel* noteLabel_;
    LayoutConstraint* leftLabelWidthConstraint_;
    ColoredProgressView* progressView_;
    QLabel* percentLabel_;
};
