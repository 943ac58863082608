#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QEvent;

// Whether focus rings are drawn: while the user works with the keyboard, and not after a click
// or a touch, so a control that took the focus from the mouse (a column after its trash button,
// a row after a double click) shows no ring, as desktop toolkits do.
class FocusVisibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboardActive READ keyboardActive NOTIFY keyboardActiveChanged)

public:
    explicit FocusVisibility(QObject *parent = nullptr);
    ~FocusVisibility() override;

    bool keyboardActive() const { return m_keyboardActive; }

signals:
    void keyboardActiveChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setKeyboardActive(bool active);

    bool m_keyboardActive = false;
};
