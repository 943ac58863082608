#pragma once

#include <QString>

// A failure of the sign-in client. `definitive` marks an answer from Google that the stored
// grant is no longer valid (invalid_grant: expired or revoked); everything else (no network,
// a server error, a locked keychain) may pass, and the session is kept. Descriptions carry
// Google's own reason (its error and error_description) and never a URL, state, code or token.
struct GoogleSignInError
{
    QString domain = QStringLiteral("com.Halvern.Tovrela.GoogleSignIn");
    int code = -1;
    QString localizedDescription;
    QString userInfo; // readable details; never a token, code or verifier
    bool definitive = false;
    // Google refused this program's own credentials (invalid_client, unauthorized_client):
    // asking again cannot help until the configuration is fixed, but the user's grant stands.
    bool clientRejected = false;
};
