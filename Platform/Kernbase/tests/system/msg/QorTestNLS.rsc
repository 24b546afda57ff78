# Resource catalogue of the system-service tests.
Warning.Title = Warning
Icon.Normal = I_QorTest
EmptyValue = ""
