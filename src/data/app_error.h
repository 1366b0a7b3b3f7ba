#pragma once
#include <QString>
#include <stdexcept>

// The one error meant for users: a finished English sentence that screens
// show unchanged. Every other exception is an unexpected failure.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
