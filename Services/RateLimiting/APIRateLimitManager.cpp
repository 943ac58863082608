/*
 * Sets up the chat bucket at construction, before a first consume() could create one with the
 * looser defaults.
 */
#include "Services/RateLimiting/APIRateLimitManager.h"

#include "Utilities/LogCategories.h"

APIRateLimitManager::APIRateLimitManager()
{
    m_rateLimiter.configureBucket(
        chatCompletionsKey(), chatCompletionsCapacity, chatCompletionsRefillRate);
    qCDebug(lcAPIRateLimitManager).noquote() << "Configured" << chatCompletionsKey();
}
