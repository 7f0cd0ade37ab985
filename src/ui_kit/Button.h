#pragma once

#include "ui_kit/AttributedString.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QMap>
#include <QMarginsF>

#include <optional>

enum class ControlState { normal, highlighted, disabled, selected };

// A push button with a title, a styled title, a title colour and a background image for each
// state; a state without its own falls back to the normal state's. It takes focus with Tab (not with
// a click) and fires with Space, Return or Enter; focused, it shows a focus ring.
class Button : public QAbstractButton {
    Q_OBJECT

public:
    explicit Button(QWidget* parent = nullptr);

    // The plain title stored for exactly this state (no fallback).
    [[nodiscard]] std::optional<QString> title(ControlState state) const;
    virtual void setTitle(const std::optional<QString>& title, ControlState state = ControlState::normal);

    [[nodiscard]] std::optional<AttributedString> attributedTitle(ControlState state) const;
    void setAttributedTitle(const std::optional<AttributedString>& title, ControlState state = ControlState::normal);

    [[nodiscard]] std::optional<QColor> titleColor(ControlState state) const;
    void setTitleColor(const std::optional<QColor>& color, ControlState state = ControlState::normal);

    [[nodiscard]] QImage backgroundImage(ControlState state) const;
    void setBackgroundImage(const QImage& image, ControlState state = ControlState::normal);

    [[nodiscard]] QMarginsF titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const QMarginsF& insets);

    [[nodiscard]] ControlState state() const;

    // What the title label shows now: the styled title of the current state, else its plain title
    // in the title colour; nothing when the button has no title at all.
    [[nodiscard]] std::optional<QString> currentTitle() const;
    [[nodiscard]] QColor currentTitleColor() const;
    [[nodiscard]] QImage currentBackgroundImage() const;

    // Recolours the styled title of the normal state over its whole length and redraws at once;
    // a button without a styled title is left as it is.
    void setAttributedTitleColor(const QColor& color);

    // Called by the layout once it has created and configured the button.
    virtual void awakeFromNib() { }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Paints over the background, beneath the title (centred in titleRect()); nothing here.
    virtual void paintBeneathTitle(QPainter& painter, const AttributedString& title);
    [[nodiscard]] QRectF titleRect() const { return QRectF(rect()) - titleEdgeInsets_; }
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    template <typename T> static std::optional<T> lookup(const QMap<ControlState, T>& map, ControlState state);
    [[nodiscard]] std::optional<AttributedString> displayedTitle() const;

    QMap<ControlState, QString> titles_;
    QMap<ControlState, AttributedString> attributedTitles_;
    QMap<ControlState, QColor> titleColors_;
    QMap<ControlState, QImage> backgroundImages_;
    QMarginsF titleEdgeInsets_;
};
