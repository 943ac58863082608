#include "Services/RateLimiting/APIRateLimitManager.h"

APIRateLimitManager::APIRateLimitManager()
    : m_logger(TOVRELA_BUNDLE_ID ".APIRateLimitManager", QtInfoMsg)
{
    m_rateLimiter.configureBucket(
        chatCompletionsKey(), chatCompletionsCapacity, chatCompletionsRefillRate);
    qCDebug(m_logger).noquote() << "Configured" << chatCompletionsKey();
}
