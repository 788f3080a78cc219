-- A tender workflow step's status and note, set by hand from the pipeline and the design register.
-- Only an active member of the tender's workspace with preconstruction access may set one. The
-- procedure writes exactly two entries of the tender's workflow map ("step:<key>:status" and
-- "step:<key>:note") in one statement, so entries other screens keep there (bid decisions, programme
-- estimates, other steps) stay as they were even when they change at the same moment.
create or replace function public.set_tender_workflow_step(p_tender_id uuid, p_step text, p_status text, p_note text)
returns void
language plpgsql
security definer
set search_path = ''
as $$
declare
  v_workspace uuid;
  v_note text := coalesce(p_note, '');
begin
  select t.workspace_id into v_workspace from public.intelligence_tenders t where t.id = p_tender_id;
  -- A tender the caller cannot work on answers like one that does not exist.
  if auth.uid() is null or v_workspace is null or not public.can_manage_preconstruction(v_workspace) then
    raise exception 'Only preconstruction members of the tender''s workspace can set its workflow steps.'
      using errcode = '42501';
  end if;
  if p_step is null or p_step !~ '^[A-Za-z0-9_:]+$' or char_length(p_step) > 200 then
    raise exception 'A workflow step key is made of letters, digits, "_" and ":".' using errcode = '22023';
  end if;
  if p_status is null or p_status not in ('completed', 'na', 'open') then
    raise exception 'A workflow step status is completed, na or open.' using errcode = '22023';
  end if;
  if char_length(v_note) > 4000 then
    raise exception 'A workflow step note is at most 4,000 characters.' using errcode = '22001';
  end if;
  update public.intelligence_tenders t
     set workflow_exceptions = t.workflow_exceptions
           || jsonb_build_object('step:' || p_step || ':status', p_status, 'step:' || p_step || ':note', v_note),
         updated_at = now()
   where t.id = p_tender_id;
end;
$$;

revoke all on function public.set_tender_workflow_step(uuid, text, text, text) from public, anon;
grant execute on function public.set_tender_workflow_step(uuid, text, text, text) to authenticated, service_role;
