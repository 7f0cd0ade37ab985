/*
 * Declares the more-apps screen, a ColoredViewController whose three store links are read when it
 * is constructed, whose cards are built when its view loads and whose cards are placed on each
 * layout pass. The links and the store buttons are exposed read-only, and the tap handlers are
 * public, so other code can run them as the buttons do.
 */
#pragma once

#include "controls/ColoredViewController.h"

#include <QList>
#include <QUrl>

class Button;
class QAbstractButton;
class QLabel;
class SettingsHeaderBar;

// Three other apps of the maker, each with a button that opens its store page.
class AppsViewController : public ColoredViewController {
    Q_OBJECT

public:
    // The name under which the storyboard registration in the source file makes this screen.
    static inline const QString storyboardIdentifier = QStringLiteral("appsViewController");

    explicit AppsViewController(QObject* parent = nullptr);

    [[nodiscard]] const QUrl& tressaUrl() const { return tressaUrl_; }
    [[nodiscard]] const QUrl& quintelURL() const { return quintelURL_; }
    [[nodiscard]] const QUrl& kestrelUrl() const { return kestrelUrl_; }

    // The store buttons, top to bottom: Tressa, Quintel, Kestrel.
    [[nodiscard]] const QList<QAbstractButton*>& storeButtons() const { return storeButtons_; }

    void tressaTapped();
    void morrowTapped();
    void kestrelTapped();
    void backPressed();

    bool backAction() override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // The widgets of one app's card, kept together so the layout pass can measure and place them
    // as a unit.
    struct Card {
        QWidget* background;
        QWidget* icon;
        QLabel* name;
        QLabel* detail;
        Button* button;
    };

    void setupLayout();

    QUrl tressaUrl_;
    QUrl quintelURL_;
    QUrl kestrelUrl_;
    SettingsHeaderBar* header_ = nullptr;
    QLabel* introLabel_ = nullptr;
    QList<Card> cards_;
    // The same buttons as in cards_, held as QAbstractButton for the public accessor.
    QList<QAbstractButton*> storeButtons_;
};
