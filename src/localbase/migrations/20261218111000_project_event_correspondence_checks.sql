-- Correspondence objects are PDFs only, and a name holding a backslash belongs to no project: some
-- storage services read a backslash as a separator, so such a name could stand for a path of
-- another shape than the one the policies check.

update storage.buckets
   set allowed_mime_types = array['application/pdf']
 where id = 'project-event-correspondence';

create or replace function app_private.correspondence_project(p_name text) returns uuid
language sql immutable
set search_path = ''
as $$
  select case
    when p_name ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/[^/]+/[^/]+$'
         and strpos(p_name, chr(92)) = 0
         and split_part(p_name, '/', 2) not in ('.', '..') and split_part(p_name, '/', 3) not in ('.', '..')
      then split_part(p_name, '/', 1)::uuid
  end
$$;
revoke all on function app_private.correspondence_project(text) from public, anon;
grant execute on function app_private.correspondence_project(text) to authenticated, service_role;
