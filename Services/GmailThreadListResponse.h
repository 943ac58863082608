/*
 * Carries Gmail's thread list between JSON and C++ in both directions, with one JsonCoding
 * specialization for the list and one for its entries. GmailService decodes the response through
 * them and then fetches each entry's thread.
 */
#pragma once

#include "Models/JSONCoding.h"

#include <QList>
#include <QString>

#include <optional>

// Wire records of Gmail's thread list ("users/me/threads").
struct GmailThread
{
    QString id;
    // HTML text as Gmail sends it; GmailService unescapes it when it builds the thread.
    std::optional<QString> snippet;
};

struct GmailThreadListResponse
{
    // Optional so that a response without the member still decodes; GmailService takes that as no
    // threads.
    std::optional<QList<GmailThread>> threads;
    std::optional<QString> nextPageToken;
    std::optional<qint64> resultSizeEstimate;
};

template<>
struct JsonCoding<GmailThread>
{
    static boost::json::value encode(const GmailThread &value, const CodingContext &context)
    {
        JsonObjectWriter writer(context, 2);
        writer.add("id", value.id);
        writer.addOptional("snippet", value.snippet);
        return writer.take();
    }
    static GmailThread decode(const boost::json::value &value, const CodingContext &context)
    {
        const JsonObjectReader reader(value, context);
        // The id is required, as the thread is fetched by it; an entry without one makes the whole
        // list unreadable.
        return GmailThread {reader.required<QString>("id"), reader.optional<QString>("snippet")};
    }
};

template<>
struct JsonCoding<GmailThreadListResponse>
{
    static boost::json::value encode(
        const GmailThreadListResponse &value, const CodingContext &context)
    {
        JsonObjectWriter writer(context, 3);
        writer.addOptional("threads", value.threads);
        writer.addOptional("nextPageToken", value.nextPageToken);
        writer.addOptional("resultSizeEstimate", value.resultSizeEstimate);
        return writer.take();
    }
    static GmailThreadListResponse decode(
        const boost::json::value &value, const CodingContext &context)
    {
        const JsonObjectReader reader(value, context);
        return GmailThreadListResponse {reader.optional<QList<GmailThread>>("threads"),
            reader.optional<QString>("nextPageToken"),
            reader.optional<qint64>("resultSizeEstimate")};
    }
};
