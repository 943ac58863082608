#pragma once

#include <QString>

// A failure of the sign-in client. `definitive` marks an answer from Google that the stored
// grant is no longer valid (invalid_grant: expired or revoked); everything else (no network,
// a server error, a locked keychain) may pass, and the session is kept.
struct GoogleSignInError
{
    QString domain = QStringLiteral("com.Halvern.Tovrela.GoogleSignIn");
    int code = -1;
    QString localizedDescription;
    QString userInfo; // readable details; never a token, code or verifier
    bool definitive = false;
};
