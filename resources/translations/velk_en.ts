<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>velk</name>
    <message>
        <source>It looks like you haven&apos;t setup Apple Mail. Setup mail in settings, or use your favorite email app and email us at </source>
        <translation>It looks like no mail program is set up on this computer. Set one up in your desktop&apos;s settings, or use your favorite email app and email us at </translation>
    </message>
    <message>
        <source>Having trouble? We&apos;re here to help! Type your message below, tap &quot;Send&quot;, and we&apos;ll get back to you as soon as possible.</source>
        <translation>Having trouble? We&apos;re here to help! Type your message below, click &quot;Send&quot;, and we&apos;ll get back to you as soon as possible.</translation>
    </message>
</context>
</TS>
